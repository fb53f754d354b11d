/*
 * Keeps names in chained hash tables whose entries store only an index into a pool of texts shared
 * by all tables. A lookup turns the text into its index and then compares integers, along a chain
 * in small tables and through a map from 16 entries on. Adding a name again does not replace the
 * older entry but hides it from lookups. Each table holds a reference on the pool, and the last
 * one to go empties it.
 */
#include "script/compiler/symbol_table.h"

#include <unordered_map>

namespace zvscript {
namespace {

// Tables up to this size are searched along their chains, which stay short.
constexpr size_t kIndexedFrom = 16;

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
    // Indices handed out earlier lose their meaning here, and numbering starts again at 0.
    if (--pool.refs == 0) {
        pool.index.clear();
        pool.texts.clear();
    }
}

int32_t InternString(const std::string& text) {
    auto [it, inserted] = pool.index.try_emplace(text, static_cast<int32_t>(pool.texts.size()));
    // The pointer to the map's key stays valid, because an unordered_map does not move its
    // elements when it rehashes.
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
    : bucketCount_(static_cast<size_t>(buckets)), defaultOwns_(defaultOwns) {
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
        // Multiplies the low six bits of the characters: "AB" gives 1 * 2 = 2, and so does "BA". A
        // product of 0 would stick, so it is replaced by the character itself: "@" (64) has no low
        // bits set and gives 64.
        h = static_cast<uint16_t>(h * static_cast<uint16_t>(c & 0x3F));
        if (h == 0)
            h = static_cast<uint16_t>(c);
    }
    return h;
}

void TAbsSymbolTable::AddRaw(const std::string& name, void* payload, int owns) {
    if (buckets_.empty())
        buckets_.assign(bucketCount_, nullptr);
    Entry*& head = buckets_[Hash(name) % bucketCount_];
    const int32_t id = InternString(name);
    head = new Entry{head, id, owns < 0 ? defaultOwns_ : owns != 0, payload};
    // Entries 1 to 15 live in the chains alone. The 16th builds the map from all chains, itself
    // included, and later ones update it. Repeated names count too.
    if (++count_ < kIndexedFrom)
        return;
    if (count_ == kIndexedFrom) {
        // Each chain is newest first, so the first entry met of a name is its newest.
        for (Entry* h : buckets_)
            for (Entry* e = h; e; e = e->next)
                newest_.try_emplace(e->name, e);
        return;
    }
    newest_.insert_or_assign(id, head);
}

TAbsSymbolTable::Entry* TAbsSymbolTable::FindEntry(const std::string& name) const {
    // Also keeps the modulo lookup below away from a bucket vector that has not been allocated
    // yet.
    if (count_ == 0)
        return nullptr;
    const int32_t id = FindString(name);
    if (id < 0)
        return nullptr;
    if (count_ < kIndexedFrom) {
        for (Entry* e = buckets_[Hash(name) % bucketCount_]; e; e = e->next)
            if (e->name == id)
                return e;
        return nullptr;
    }
    const auto it = newest_.find(id);
    return it == newest_.end() ? nullptr : it->second;
}

void* TAbsSymbolTable::FindRaw(const std::string& name) const {
    const Entry* e = FindEntry(name);
    return e ? e->payload : nullptr;
}

bool TAbsSymbolTable::Contains(const std::string& name) const {
    return FindEntry(name) != nullptr;
}

const std::string* TAbsSymbolTable::NameOfRaw(const void* payload) const {
    for (Entry* head : buckets_)
        for (Entry* e = head; e; e = e->next)
            if (e->payload == payload)
                return &PoolText(e->name);
    return nullptr;
}

// Calls the virtual DeletePayload, so it has to run from the derived destructor; in the base
// destructor the override is already gone. The buckets stay allocated for reuse.
void TAbsSymbolTable::Clear() {
    newest_.clear();
    count_ = 0;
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
