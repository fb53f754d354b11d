#include "script/compiler/symbol_table.h"

#include <unordered_map>

namespace zvscript {
namespace {

struct TIdentifierPool {
    int refs = 0;
    std::unordered_map<std::string, int32_t> index;
    std::vector<const std::string*> texts;
};
TIdentifierPool pool;
const std::string kEmpty;

} // namespace

void PoolAcquire() {
    ++pool.refs;
}

void PoolRelease() {
    if (--pool.refs == 0) {
        pool.index.clear();
        pool.texts.clear();
    }
}

int32_t InternString(const std::string& text) {
    auto [it, inserted] = pool.index.try_emplace(text, static_cast<int32_t>(pool.texts.size()));
    if (inserted)
        pool.texts.push_back(&it->first);
    return it->second;
}

// Index of a stored text, or -1 when it was never interned (so no table holds it).
int32_t FindString(const std::string& text) {
    const auto it = pool.index.find(text);
    return it == pool.index.end() ? -1 : it->second;
}

const std::string& PoolText(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= pool.texts.size())
        return kEmpty;
    return *pool.texts[static_cast<size_t>(index)];
}

TAbsSymbolTable::TAbsSymbolTable(int buckets, bool defaultOwns)
    : buckets_(static_cast<size_t>(buckets), nullptr), defaultOwns_(defaultOwns) {
    PoolAcquire();
}

TAbsSymbolTable::~TAbsSymbolTable() {
    // The typed tables clear their payloads first; entries left here own nothing.
    for (Entry*& head : buckets_) {
        while (head) {
            Entry* e = head;
            head = e->next;
            delete e;
        }
    }
    PoolRelease();
}

uint16_t TAbsSymbolTable::Hash(const std::string& name) {
    uint16_t h = 1;
    for (char ch : name) {
        const int16_t c = static_cast<signed char>(ch);
        h = static_cast<uint16_t>(h * static_cast<uint16_t>(c & 0x3F));
        if (h == 0)
            h = static_cast<uint16_t>(c);
    }
    return h;
}

void TAbsSymbolTable::AddRaw(const std::string& name, void* payload, int owns) {
    Entry*& head = buckets_[Hash(name) % buckets_.size()];
    head = new Entry{head, InternString(name), owns < 0 ? defaultOwns_ : owns != 0, payload};
}

void* TAbsSymbolTable::FindRaw(const std::string& name) const {
    const int32_t id = FindString(name);
    if (id < 0)
        return nullptr;
    for (Entry* e = buckets_[Hash(name) % buckets_.size()]; e; e = e->next)
        if (e->name == id)
            return e->payload;
    return nullptr;
}

bool TAbsSymbolTable::Contains(const std::string& name) const {
    const int32_t id = FindString(name);
    if (id < 0)
        return false;
    for (Entry* e = buckets_[Hash(name) % buckets_.size()]; e; e = e->next)
        if (e->name == id)
            return true;
    return false;
}

const std::string* TAbsSymbolTable::NameOfRaw(const void* payload) const {
    for (Entry* head : buckets_)
        for (Entry* e = head; e; e = e->next)
            if (e->payload == payload)
                return &PoolText(e->name);
    return nullptr;
}

void TAbsSymbolTable::Clear() {
    for (Entry*& head : buckets_) {
        while (head) {
            Entry* e = head;
            head = e->next;
            if (e->owns)
                DeletePayload(e->payload);
            delete e;
        }
    }
}

TAbsSymbolTable::Iterator::Iterator(const TAbsSymbolTable& table) : table_(table) {
    for (; bucket_ < table_.buckets_.size(); ++bucket_)
        if ((entry_ = table_.buckets_[bucket_]) != nullptr)
            return;
}

void TAbsSymbolTable::Iterator::Next() {
    if (!entry_)
        return;
    if ((entry_ = entry_->next) != nullptr)
        return;
    for (++bucket_; bucket_ < table_.buckets_.size(); ++bucket_)
        if ((entry_ = table_.buckets_[bucket_]) != nullptr)
            return;
}

} // namespace zvscript
