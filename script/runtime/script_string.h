// The reference-counted string records of the script runtime. Stack cells and string
// variables hold 32-bit handles (index + 1; 0 is no string) into the executor's pool, so
// a damaged image can name a record that does not exist but never reach outside the pool.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TScriptStringPool {
public:
    // Records are added in blocks of this many, reused from a free list and never given back.
    static constexpr int kBlockRecords = 42;

    // A new record holding the text, with no reference yet.
    uint32_t New(std::string_view text);
    void AddRef(uint32_t handle);
    // The last release frees the text and puts the record on the free list.
    void Release(uint32_t handle);
    // A live record.
    bool Valid(uint32_t handle) const;
    const std::string& Text(uint32_t handle) const;
    int32_t References(uint32_t handle) const;
    int Blocks() const { return int(records_.size() / kBlockRecords); }
    int Live() const { return live_; }

private:
    struct TRecord {
        int32_t refs = 0;
        bool live = false;
        std::string text;
    };
    std::vector<TRecord> records_;
    std::vector<uint32_t> free_; // handles, the next to take last
    int live_ = 0;
};

// One counted reference, released when it goes.
class TStringRef {
public:
    TStringRef() = default;
    TStringRef(TScriptStringPool* pool, uint32_t handle) : pool_(pool), handle_(handle) {}
    TStringRef(TStringRef&& o) noexcept : pool_(o.pool_), handle_(o.handle_) { o.handle_ = 0; }
    TStringRef& operator=(TStringRef&& o) noexcept;
    TStringRef(const TStringRef&) = delete;
    TStringRef& operator=(const TStringRef&) = delete;
    ~TStringRef() { Reset(); }

    const std::string& Text() const;
    uint32_t Handle() const { return handle_; }
    // Hands the reference over to the caller.
    uint32_t Detach() {
        const uint32_t h = handle_;
        handle_ = 0;
        return h;
    }
    void Reset();

private:
    TScriptStringPool* pool_ = nullptr;
    uint32_t handle_ = 0;
};
