// Chained hash tables of names over one shared identifier pool.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zvscript {

// The identifier pool: one stored copy per distinct text, addressed by a stable index.
void PoolAcquire();
void PoolRelease();
int32_t InternString(const std::string& text);
const std::string& PoolText(int32_t index); // -1 gives the empty text

class TAbsSymbolTable {
public:
    TAbsSymbolTable(int buckets, bool defaultOwns);
    virtual ~TAbsSymbolTable();
    TAbsSymbolTable(const TAbsSymbolTable&) = delete;
    TAbsSymbolTable& operator=(const TAbsSymbolTable&) = delete;

    void AddRaw(const std::string& name, void* payload, int owns = -1);
    void* FindRaw(const std::string& name) const;
    bool Contains(const std::string& name) const;
    const std::string* NameOfRaw(const void* payload) const;
    void Clear();

    struct Entry {
        Entry* next;
        int32_t name;
        bool owns;
        void* payload;
    };
    // Buckets in ascending order, each chain newest first.
    class Iterator {
    public:
        explicit Iterator(const TAbsSymbolTable& table);
        bool Valid() const { return entry_ != nullptr; }
        void Next();
        const std::string& Name() const { return PoolText(entry_->name); }
        void* PayloadRaw() const { return entry_->payload; }

    private:
        const TAbsSymbolTable& table_;
        size_t bucket_ = 0;
        Entry* entry_ = nullptr;
    };

    static uint16_t Hash(const std::string& name);

protected:
    virtual void DeletePayload(void* payload) = 0;

private:
    Entry* FindEntry(const std::string& name) const;

    // Allocated by the first Add: most tables of a script's blocks stay empty.
    std::vector<Entry*> buckets_;
    size_t bucketCount_;
    size_t count_ = 0;
    // Past a few entries, the newest entry of each name (by pool index), kept in step
    // with the chains: a lookup then costs the same however long a chain has grown.
    // The chains alone keep the order of iteration.
    std::unordered_map<int32_t, Entry*> newest_;
    bool defaultOwns_;
};

template <class T> class TSymbolTable : public TAbsSymbolTable {
public:
    TSymbolTable(int buckets, bool defaultOwns) : TAbsSymbolTable(buckets, defaultOwns) {}
    ~TSymbolTable() override { Clear(); }
    void Add(const std::string& name, T* payload, int owns = -1) { AddRaw(name, payload, owns); }
    T* Find(const std::string& name) const { return static_cast<T*>(FindRaw(name)); }
    const std::string* NameOf(const T* payload) const { return NameOfRaw(payload); }
    template <class F> void ForEach(F f) const {
        for (Iterator it(*this); it.Valid(); it.Next())
            f(it.Name(), static_cast<T*>(it.PayloadRaw()));
    }

protected:
    void DeletePayload(void* payload) override { delete static_cast<T*>(payload); }
};

} // namespace zvscript
