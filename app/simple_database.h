// A file of records addressed by a fixed-size key, in a block file: one block holds the
// sorted index of the keys with the offsets of their record blocks, each record is a block
// of its own. Under the emulation settings database zvwin.emu.
//
// Layout inside the block file (little-endian):
//   user header (4 bytes)  offset of the index block, 32-bit; 0 = none yet
//   index block            count (16-bit), then entries of {record block offset (32-bit),
//                          key (key size bytes)}, the first count in ascending key order;
//                          as many entries as the block has room for
//   record blocks          the records' bytes, as the owner writes them
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/block_file.h"

class TAbsSimpleDatabase : public TBlockFile {
public:
    static constexpr int32_t kUserHeaderSize = 4;
    static constexpr int32_t kCountBytes = 2;
    static constexpr int32_t kOffsetBytes = 4;
    static constexpr int32_t kIndexGrowth = 20; // entries of a new index, and added at a time
    static constexpr int32_t kMaxKeys = 0xFFFF; // the count is 16-bit

    TAbsSimpleDatabase(std::string fileName, uint16_t granularity, uint16_t keySize);
    ~TAbsSimpleDatabase() override;

    // Opens the block file and loads the index, or makes one in a new file. A damaged index
    // (a count above its room, keys out of order, entries that name no record) is refused.
    bool Open();

    // True when the key is present, position then its entry; else false, position where it
    // would be inserted.
    bool Find(const void* key, int& position);
    // Adds the key with a new record block of at least recordSize bytes.
    bool Insert(const void* key, int32_t recordSize);
    // Grows the key's record block (moving it when needed).
    bool Resize(const void* key, int32_t newSize);
    // Data size of the key's record block; -1 when the key is absent.
    int32_t RecordSize(const void* key);
    // The first length bytes of the key's record.
    bool Read(const void* key, void* buffer, int32_t length);
    bool Write(const void* key, const void* buffer, int32_t length);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    uint16_t KeySize() const { return keySize_; }
    // Key of entry i (0 to Count() - 1), key size bytes.
    const uint8_t* KeyAt(int i) const { return Entry(index_, i) + kOffsetBytes; }
    int32_t IndexOffset() const { return indexOffset_; }

protected:
    // Orders two keys: negative, zero or positive. Compares them as unsigned byte strings.
    virtual int16_t CompareKeys(const void* first, const void* second) const;

private:
    int32_t EntryBytes() const { return kOffsetBytes + keySize_; }
    uint8_t* Entry(std::vector<uint8_t>& index, int i) const {
        return index.data() + kCountBytes + size_t(i) * size_t(EntryBytes());
    }
    const uint8_t* Entry(const std::vector<uint8_t>& index, int i) const {
        return index.data() + kCountBytes + size_t(i) * size_t(EntryBytes());
    }
    int32_t RecordOffset(int i) const { return storage_le::Get32(Entry(index_, i)); }
    int64_t IndexBytes(int capacity) const {
        return kCountBytes + int64_t(capacity) * EntryBytes();
    }
    bool LoadIndex();
    bool CreateIndex();
    // Looks the key up; false (NoSuchKey) when absent.
    bool Locate(const void* key, int& position);

    uint16_t keySize_;
    int32_t indexOffset_ = 0;
    int count_ = 0;
    int capacity_ = 0;
    // The index block's content: count, then capacity entries.
    std::vector<uint8_t> index_;
};
