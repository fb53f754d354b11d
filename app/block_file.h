// A binary file kept as a small heap of variable-sized blocks: allocated, freed, grown and
// read or written in place, so that a record file changes without being rewritten. Under
// the emulation settings database and the phonebook's icon and fax-send files.
//
// File layout, all fields 32-bit signed little-endian:
//   offset 0   file header {first free, last free, last block, user header size}
//   offset 16  user header (user header size bytes, owned by the file's user)
//   then       blocks, each a block header {next, previous, previous adjacent, size} and
//              size bytes of data. An allocated block has next and previous -1;
//              a free block is in the doubly linked free list, whose head node is the file
//              header (a link of 0 ends the list in either direction).
//
// Nothing is cached: every operation reads the headers it needs, checks every offset and
// link it reads against the file, and refuses a damaged file rather than follow it. The
// writes of one change are undone when one of them fails, so a failed change leaves the
// file as it was.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Little-endian fields of the storage files.
namespace storage_le {
inline uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline int32_t Get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
inline void Put32(uint8_t* p, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}
} // namespace storage_le

// Why the last operation of a block file or a database failed.
enum class TStorageError {
    None,
    InvalidRequest, // a size, position or length the operation cannot take
    CannotOpen,     // the file cannot be opened or created
    WrongKind,      // the file header names another user header size
    Damaged,        // an offset, link, size or index in the file is impossible
    ReadFailed,     // the file could not be read
    WriteFailed,    // a write failed; the change was undone
    Broken,         // a write failed and could not be undone: the file may be damaged
    NotABlock,      // the offset given is not an allocated block
    PastBlockEnd,   // position + length reach past the block's data area
    TooLarge,       // the file would grow past 2 GB
    NotOpen,        // the file is not open
    KeyExists,      // database: the key is already present
    NoSuchKey,      // database: the key is not present
    IndexFull,      // database: the index holds as many keys as it can
};

// Block header (and, at offset 0, the file header: first free, last free, last block, user
// header size stand where next, previous, previous adjacent and size are).
struct TBlockHeader {
    int32_t next = 0;
    int32_t previous = 0;
    int32_t previousAdjacent = 0;
    int32_t size = 0;

    static constexpr int kBytes = 16;
    static constexpr int kNextAt = 0;
    static constexpr int kPreviousAt = 4;
    static constexpr int kPreviousAdjacentAt = 8;
    static constexpr int kSizeAt = 12;

    // What the file writes; any other negative link is damage.
    bool Allocated() const { return next == -1 && previous == -1; }
    bool Free() const { return next >= 0 && previous >= 0; }
    void Decode(const uint8_t* p);
    void Encode(uint8_t* p) const;
};
static_assert(TBlockHeader::kSizeAt + 4 == TBlockHeader::kBytes);

class TBlockFile {
public:
    // The largest single read or write of content (also the chunk of a moving Resize).
    static constexpr int32_t kCopyChunk = 16384;

    // Copies the name; does not touch the file.
    TBlockFile(std::string fileName, uint16_t granularity, uint16_t userHeaderSize);
    virtual ~TBlockFile();
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // Opens the file, creating it when it does not exist, and checks its whole structure.
    bool Open();
    bool IsOpen() const { return file_ != nullptr; }

    // Offset of a new allocated block with room for at least size bytes, or 0.
    int32_t Allocate(int32_t size);
    // Frees an allocated block, merging it with free neighbours.
    bool Free(int32_t offset);
    // Offset of a block holding the same content with room for newSize bytes: the same
    // offset when it is large enough already, else a new block (the old one is freed only
    // after the content was copied). 0 on failure, the old block then unchanged.
    int32_t Resize(int32_t offset, int32_t newSize);
    // Data size of a valid allocated block, else 0.
    int32_t BlockSize(int32_t offset);

    // Read or write length bytes at the start of, or at position inside, the block's data
    // area; offset 0 addresses the user header. Fail when position + length pass the end.
    bool ReadBlock(int32_t offset, void* buffer, int32_t length) {
        return ReadBlockAt(offset, buffer, 0, length);
    }
    bool WriteBlock(int32_t offset, const void* buffer, int32_t length) {
        return WriteBlockAt(offset, buffer, 0, length);
    }
    bool ReadBlockAt(int32_t offset, void* buffer, int32_t position, int32_t length);
    bool WriteBlockAt(int32_t offset, const void* buffer, int32_t position, int32_t length);
    bool Flush();

    // Walks the blocks in file order and the free list, checking every header and link;
    // false (error Damaged) at the first fault. The offsets of the allocated blocks go to
    // allocated when it is given.
    bool CheckStructure(std::vector<int32_t>* allocated = nullptr);

    const std::string& FileName() const { return fileName_; }
    uint16_t Granularity() const { return granularity_; }
    uint16_t UserHeaderSize() const { return userHeaderSize_; }

    // Why the last operation failed, and a sentence for the user.
    TStorageError Error() const { return error_; }
    std::string ErrorText() const;

protected:
    // Groups the writes of one change: when the outermost group ends without Commit, every
    // write made inside it is undone and the file is cut back to its length at the start.
    class TChange {
    public:
        explicit TChange(TBlockFile& file);
        ~TChange();
        TChange(const TChange&) = delete;
        TChange& operator=(const TChange&) = delete;
        void Commit() { committed_ = true; }

    private:
        TBlockFile& file_;
        bool committed_ = false;
    };

    void Close();
    bool Fail(TStorageError error, std::string detail = {});
    void ClearError();
    // Refuses operations on a closed or broken file.
    bool Usable();

private:
    struct TUndo {
        int64_t position;
        std::vector<uint8_t> bytes;
    };

    int64_t Length();
    int64_t DataStart() const { return TBlockHeader::kBytes + int64_t(userHeaderSize_); }
    bool ReadAt(int64_t position, void* buffer, size_t length);
    bool WriteAt(int64_t position, const void* buffer, size_t length);

    // The file header, checked against the file's length.
    bool LoadFileHeader(TBlockHeader& header);
    // A block header, checked against the file; a fault is reported as error (NotABlock
    // for an offset from the caller, Damaged for one read from the file).
    bool LoadBlock(int32_t offset, TBlockHeader& header, TStorageError error);
    // The header at offset (the file header for 0), checked, for a change to its links.
    bool LoadNode(int32_t offset, TBlockHeader& header);
    bool StoreHeader(int32_t offset, const TBlockHeader& header);
    // Checks an allocated block named by the caller: its neighbour before it ends where it
    // starts. Gives its header.
    bool LoadAllocated(int32_t offset, TBlockHeader& header);
    bool CheckSpan(int32_t offset, int32_t position, int32_t length);

    bool SetNext(int32_t offset, int32_t next);
    bool SetPrevious(int32_t offset, int32_t previous);
    bool Unlink(const TBlockHeader& block);
    bool FixAfter(int32_t offset, int32_t size);
    int32_t AllocateBlock(int32_t size);
    bool FreeBlock(int32_t offset);
    bool Rollback();

    std::string fileName_;
    std::string openedPath_; // the absolute path, for cutting the file back on undo
    uint16_t granularity_;
    uint16_t userHeaderSize_;
    std::FILE* file_ = nullptr;

    TStorageError error_ = TStorageError::None;
    std::string errorDetail_;
    bool broken_ = false;

    int changeDepth_ = 0;
    int64_t changeStartLength_ = 0;
    std::vector<TUndo> undo_;
};
