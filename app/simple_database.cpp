/*
 * Keeps a sorted key index in memory, mirroring the index block, and reaches each record through
 * the offset stored beside its key. Opening takes the index offset from the user header, then
 * loads and checks that index or creates an empty one. Lookups search the copy in memory. Insert
 * and Resize edit a second copy, write it inside a TChange, and replace the members only after
 * Commit, so memory follows what the file holds.
 */
#include "app/simple_database.h"

#include <algorithm>
#include <climits>
#include <cstring>

TAbsSimpleDatabase::TAbsSimpleDatabase(std::string fileName, uint16_t granularity, uint16_t keySize)
    : TBlockFile(std::move(fileName), granularity, kUserHeaderSize), keySize_(keySize) {}

TAbsSimpleDatabase::~TAbsSimpleDatabase() = default;

int16_t TAbsSimpleDatabase::CompareKeys(const void* first, const void* second) const {
    int order = std::memcmp(first, second, keySize_);
    // Reduced to -1, 0 or 1 first, because memcmp may return any magnitude and narrowing 0x10000
    // to 16 bits would give 0, a false match.
    return int16_t(order < 0 ? -1 : order > 0 ? 1 : 0);
}

bool TAbsSimpleDatabase::Open() {
    indexOffset_ = 0;
    count_ = capacity_ = 0;
    index_.clear();
    if (keySize_ == 0) {
        ClearError();
        return Fail(TStorageError::InvalidRequest, ": a key needs at least one byte");
    }
    // Qualified, since a plain Open() would call this method again.
    if (!TBlockFile::Open())
        return false;
    uint8_t header[kUserHeaderSize];
    bool ok = ReadBlock(0, header, kUserHeaderSize);
    if (ok) {
        indexOffset_ = storage_le::Get32(header);
        ok = indexOffset_ != 0 ? LoadIndex() : CreateIndex();
    }
    // A refused index closes the block file too, so it does not stay open without an index.
    if (!ok) {
        Close();
        indexOffset_ = 0;
        count_ = capacity_ = 0;
        index_.clear();
    }
    return ok;
}

bool TAbsSimpleDatabase::LoadIndex() {
    int32_t size = BlockSize(indexOffset_);
    if (size == 0)
        return Fail(TStorageError::Damaged, ": the index is not a valid block");
    // Bytes too few for another entry are ignored: with 4-byte keys an entry takes 8 bytes, so a
    // 165-byte block gives (165 - 2) / 8 = 20 entries.
    int capacity = std::min<int32_t>((size - kCountBytes) / EntryBytes(), kMaxKeys);
    if (capacity <= 0)
        return Fail(TStorageError::Damaged, ": the index has no room for a key");
    std::vector<uint8_t> index(size_t(IndexBytes(capacity)));
    if (!ReadBlock(indexOffset_, index.data(), int32_t(index.size())))
        return false;
    int count = storage_le::Get16(index.data());
    // Must come before the loop, because Entry does no bounds check of its own.
    if (count > capacity)
        return Fail(TStorageError::Damaged, ": the index counts " + std::to_string(count) +
                                                " keys but has room for " +
                                                std::to_string(capacity));

    // Every entry names a record block of its own, and the keys ascend.
    std::vector<int32_t> records;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = Entry(index, i);
        int32_t record = storage_le::Get32(entry);
        // An entry pointing at the index block itself is refused, as writing that record would
        // overwrite the index.
        if (record == indexOffset_ || BlockSize(record) == 0)
            return Fail(TStorageError::Damaged,
                        ": index entry " + std::to_string(i) + " names no record");
        // Compares with the entry just before; >= refuses equal neighbours as well, so keys are
        // unique.
        if (i > 0 && CompareKeys(entry - EntryBytes() + kOffsetBytes, entry + kOffsetBytes) >= 0)
            return Fail(TStorageError::Damaged, ": the index keys are out of order");
        records.push_back(record);
    }
    // Sorting brings equal offsets together: 300, 100, 300 becomes 100, 300, 300, and the
    // neighbours match.
    std::sort(records.begin(), records.end());
    if (std::adjacent_find(records.begin(), records.end()) != records.end())
        return Fail(TStorageError::Damaged, ": two keys share one record");

    index_ = std::move(index);
    count_ = count;
    capacity_ = capacity;
    return true;
}

bool TAbsSimpleDatabase::CreateIndex() {
    TChange change(*this);
    int32_t offset = Allocate(int32_t(IndexBytes(kIndexGrowth)));
    if (offset == 0)
        return false;
    // Only the count is written; entries beyond it are not interpreted, and the first Insert
    // writes the whole index.
    uint8_t count[kCountBytes] = {0, 0};
    uint8_t header[kUserHeaderSize];
    storage_le::Put32(header, offset);
    if (!WriteBlock(offset, count, kCountBytes) || !WriteBlock(0, header, kUserHeaderSize))
        return false;
    change.Commit();
    indexOffset_ = offset;
    count_ = 0;
    capacity_ = kIndexGrowth;
    index_.assign(size_t(IndexBytes(kIndexGrowth)), 0);
    return true;
}

// Scans for the first key not below the wanted one, relying on ascending order. Among 10, 20, 30,
// the key 25 gives position 2 and false; 40 gives 3, one past the last entry.
bool TAbsSimpleDatabase::Find(const void* key, int& position) {
    position = 0;
    while (position < count_ && CompareKeys(KeyAt(position), key) < 0)
        ++position;
    return position < count_ && CompareKeys(KeyAt(position), key) == 0;
}

// Clears the previous error first, so a failure seen afterwards belongs to this call. When the
// file is not open, position stays unset.
bool TAbsSimpleDatabase::Locate(const void* key, int& position) {
    ClearError();
    if (!IsOpen())
        return Fail(TStorageError::NotOpen);
    if (!Find(key, position))
        return Fail(TStorageError::NoSuchKey);
    return true;
}

bool TAbsSimpleDatabase::Insert(const void* key, int32_t recordSize) {
    ClearError();
    if (!IsOpen())
        return Fail(TStorageError::NotOpen);
    if (recordSize <= 0)
        return Fail(TStorageError::InvalidRequest, ": a record needs a size above 0");
    int position;
    if (Find(key, position))
        return Fail(TStorageError::KeyExists);
    if (count_ >= kMaxKeys)
        return Fail(TStorageError::IndexFull);

    // The new index is built aside and taken over only when every write succeeded; a
    // failure undoes the writes, so file and memory keep the old index.
    TChange change(*this);
    std::vector<uint8_t> index = index_;
    int capacity = capacity_;
    int32_t indexOffset = indexOffset_;
    if (count_ == capacity) {
        // The count is below kMaxKeys here, so this adds at least one entry; 65530 + 20 is cut to
        // 65535.
        capacity = std::min(capacity + kIndexGrowth, int(kMaxKeys));
        int64_t bytes = IndexBytes(capacity);
        if (bytes > INT32_MAX)
            return Fail(TStorageError::TooLarge);
        // The block file's Resize, which takes an offset, not the keyed one below. If the index
        // moves, the header must follow or the next Open would look in the old place.
        int32_t moved = TBlockFile::Resize(indexOffset, int32_t(bytes));
        if (moved == 0)
            return false;
        if (moved != indexOffset) {
            uint8_t header[kUserHeaderSize];
            storage_le::Put32(header, moved);
            if (!WriteBlock(0, header, kUserHeaderSize))
                return false;
            indexOffset = moved;
        }
        index.resize(size_t(bytes), 0);
    }
    int32_t record = Allocate(recordSize);
    if (record == 0)
        return false;
    uint8_t* entry = Entry(index, position);
    // Opens a gap at position: with 3 keys and position 1, two entries move up by one. The ranges
    // overlap, hence memmove.
    std::memmove(entry + EntryBytes(), entry, size_t(count_ - position) * size_t(EntryBytes()));
    storage_le::Put32(entry, record);
    std::memcpy(entry + kOffsetBytes, key, keySize_);
    storage_le::Put16(index.data(), uint16_t(count_ + 1));
    if (!WriteBlock(indexOffset, index.data(), int32_t(index.size())))
        return false;
    change.Commit();
    index_ = std::move(index);
    capacity_ = capacity;
    indexOffset_ = indexOffset;
    ++count_;
    return true;
}

bool TAbsSimpleDatabase::Resize(const void* key, int32_t newSize) {
    int position;
    if (!Locate(key, position))
        return false;
    int32_t record = RecordOffset(position);
    TChange change(*this);
    int32_t moved = TBlockFile::Resize(record, newSize);
    if (moved == 0)
        return false;
    // A record resized in place keeps its offset, so the index needs no write.
    if (moved != record) {
        std::vector<uint8_t> index = index_;
        storage_le::Put32(Entry(index, position), moved);
        if (!WriteBlock(indexOffset_, index.data(), int32_t(index.size())))
            return false;
        index_ = std::move(index);
    }
    change.Commit();
    return true;
}

// Also -1 when the file is not open, since Locate fails then too.
int32_t TAbsSimpleDatabase::RecordSize(const void* key) {
    int position;
    if (!Locate(key, position))
        return -1;
    return BlockSize(RecordOffset(position));
}

bool TAbsSimpleDatabase::Read(const void* key, void* buffer, int32_t length) {
    int position;
    return Locate(key, position) && ReadBlock(RecordOffset(position), buffer, length);
}

bool TAbsSimpleDatabase::Write(const void* key, const void* buffer, int32_t length) {
    int position;
    // The record stays where it is, so the index is left alone.
    return Locate(key, position) && WriteBlock(RecordOffset(position), buffer, length);
}
