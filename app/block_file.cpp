/*
 * Stores blocks of varying size in one file and hands out their file offsets as handles. Each
 * block starts with a header that links it to the block before it and, when free, into a doubly
 * linked free list; the header at offset 0 is the anchor of both. Public calls check that the file
 * is usable, open a TChange, do their work through checked header reads and WriteAt, flush, and
 * then commit. When a step fails, the TChange restores the old bytes and length. Failures are
 * recorded by Fail, and the last one can be read as text.
 */
#include "app/block_file.h"

#include "platform/sys/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Offsets and sizes are stored as signed 32-bit numbers. The limit also keeps positions within a
// long where that type has 32 bits.
constexpr int64_t kMaxFileLength = INT32_MAX;

std::string At(int64_t offset) {
    return " at offset " + std::to_string(offset);
}

std::string SystemText() {
    return std::strerror(errno);
}

} // namespace

void TBlockHeader::Decode(const uint8_t* p) {
    next = storage_le::Get32(p + kNextAt);
    previous = storage_le::Get32(p + kPreviousAt);
    previousAdjacent = storage_le::Get32(p + kPreviousAdjacentAt);
    size = storage_le::Get32(p + kSizeAt);
}

void TBlockHeader::Encode(uint8_t* p) const {
    storage_le::Put32(p + kNextAt, next);
    storage_le::Put32(p + kPreviousAt, previous);
    storage_le::Put32(p + kPreviousAdjacentAt, previousAdjacent);
    storage_le::Put32(p + kSizeAt, size);
}

// --- changes and their undoing -------------------------------------------------------------

TBlockFile::TChange::TChange(TBlockFile& file) : file_(file) {
    // Changes can nest, and only the outermost one starts the undo record. An inner change
    // therefore belongs to the outer one and is kept or undone with it.
    if (file_.changeDepth_++ == 0) {
        file_.undo_.clear();
        file_.changeStartLength_ = file_.Length();
    }
}

TBlockFile::TChange::~TChange() {
    if (--file_.changeDepth_ > 0)
        return;
    // Leaving a function early without Commit is what undoes its work, so error paths just return.
    // The depth is 0 again by now.
    if (!committed_)
        file_.Rollback();
    file_.undo_.clear();
}

// Puts the file back as it was when the outermost change began. On success the recorded error is
// left alone, so the caller still learns what went wrong first.
bool TBlockFile::Rollback() {
    if (!file_)
        return false;
    std::clearerr(file_);
    bool ok = changeStartLength_ >= 0;
    // The newest record is written back first. If the same bytes were written twice, the older
    // record holds the original content and has to land last.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) {
        ok = ok && std::fseek(file_, long(undo->position), SEEK_SET) == 0 &&
             std::fwrite(undo->bytes.data(), 1, undo->bytes.size(), file_) == undo->bytes.size();
    }
    // What was added behind the old end has no undo record; cutting the file to its old length
    // removes it.
    if (ok && Length() != changeStartLength_) {
        std::error_code ec;
        std::filesystem::resize_file(openedPath_, uintmax_t(changeStartLength_), ec);
        ok = !ec && Length() == changeStartLength_;
    }
    undo_.clear();
    if (!ok) {
        // The file is now in an unknown state between old and new. The flag makes Usable refuse
        // further work until Open has checked the file again.
        broken_ = true;
        error_ = TStorageError::Broken;
    }
    return ok;
}

// --- primitives ----------------------------------------------------------------------------

int64_t TBlockFile::Length() {
    // This moves the file position to the end, which does no harm because ReadAt and WriteAt seek
    // before each transfer.
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file_);
}

// A read that gets fewer bytes than asked for counts as a failure, so callers never work with a
// half-filled buffer.
bool TBlockFile::ReadAt(int64_t position, void* buffer, size_t length) {
    if (length == 0)
        return true;
    if (std::fseek(file_, long(position), SEEK_SET) != 0 ||
        std::fread(buffer, 1, length, file_) != length) {
        std::clearerr(file_);
        return Fail(TStorageError::ReadFailed, At(position));
    }
    return true;
}

bool TBlockFile::WriteAt(int64_t position, const void* buffer, size_t length) {
    if (length == 0)
        return true;
    if (changeDepth_ > 0 && position < changeStartLength_) {
        // Keep what this write overwrites of the file as it was when the change began;
        // what lies beyond is cut off again on undo.
        size_t kept = size_t(std::min<int64_t>(int64_t(length), changeStartLength_ - position));
        TUndo undo{position, std::vector<uint8_t>(kept)};
        // If the old bytes cannot be read, nothing is written, because the write could not be
        // undone.
        if (!ReadAt(position, undo.bytes.data(), kept))
            return false;
        undo_.push_back(std::move(undo));
    }
    // The seek is also needed after the ReadAt above: C requires a repositioning between reading
    // and writing on the same stream.
    if (std::fseek(file_, long(position), SEEK_SET) != 0 ||
        std::fwrite(buffer, 1, length, file_) != length) {
        // The system's text is taken at once, before another library call can change errno.
        std::string text = SystemText();
        std::clearerr(file_);
        return Fail(TStorageError::WriteFailed, At(position) + ": " + text);
    }
    return true;
}

// Returns false so that callers can fail and return in one statement. In functions that return an
// offset the false becomes 0, which is never the offset of a block.
bool TBlockFile::Fail(TStorageError error, std::string detail) {
    error_ = error;
    errorDetail_ = std::move(detail);
    return false;
}

void TBlockFile::ClearError() {
    error_ = TStorageError::None;
    errorDetail_.clear();
}

bool TBlockFile::Usable() {
    if (!file_)
        return Fail(TStorageError::NotOpen);
    if (broken_)
        return Fail(TStorageError::Broken);
    return true;
}

// --- headers -------------------------------------------------------------------------------

bool TBlockFile::LoadFileHeader(TBlockHeader& header) {
    // In the file header next and previous name the first and last free block, previousAdjacent
    // the last block of the file, and size the length of the user header. A link of 0 means there
    // is none.
    int64_t length = Length();
    if (length < 0)
        return Fail(TStorageError::ReadFailed);
    if (length < TBlockHeader::kBytes)
        return Fail(TStorageError::Damaged, ": the file is shorter than its header");
    uint8_t raw[TBlockHeader::kBytes];
    if (!ReadAt(0, raw, sizeof raw))
        return false;
    header.Decode(raw);
    // The user header's size doubles as a mark of the file's kind: a file made with another size
    // is refused here.
    if (header.size != userHeaderSize_)
        return Fail(TStorageError::WrongKind);
    if (length < DataStart())
        return Fail(TStorageError::Damaged, ": the file is shorter than its header");
    for (int32_t link : {header.next, header.previous, header.previousAdjacent}) {
        if (link != 0 && (link < DataStart() || int64_t(link) + TBlockHeader::kBytes > length))
            return Fail(TStorageError::Damaged, ": the file header points outside the file");
    }
    return true;
}

// Reads one header and checks what can be checked without following its links. The caller chooses
// the error: NotABlock for an offset that came from outside, Damaged for one found in the file
// itself.
bool TBlockFile::LoadBlock(int32_t offset, TBlockHeader& header, TStorageError error) {
    int64_t length = Length();
    if (length < 0)
        return Fail(TStorageError::ReadFailed);
    // The sums are done in 64 bits, since an offset near the 32-bit limit plus a header would
    // overflow.
    if (offset < DataStart() || int64_t(offset) + TBlockHeader::kBytes > length)
        return Fail(error, ": no block can start" + At(offset));
    uint8_t raw[TBlockHeader::kBytes];
    if (!ReadAt(offset, raw, sizeof raw))
        return false;
    header.Decode(raw);
    if (header.size < 0 || int64_t(offset) + TBlockHeader::kBytes + header.size > length)
        return Fail(error, ": the block" + At(offset) + " runs past the end of the file");
    if (header.Free()) {
        for (int32_t link : {header.next, header.previous}) {
            if (link != 0 && (link == offset || link < DataStart() ||
                              int64_t(link) + TBlockHeader::kBytes > length))
                return Fail(error, ": the free list leaves the file" + At(offset));
        }
    } else if (!header.Allocated()) {
        return Fail(error, ": the block" + At(offset) + " is neither free nor in use");
    }
    bool first = offset == DataStart();
    // The first block has no neighbour before it and must say 0. A later one must name a place far
    // enough back for at least a header to fit between.
    if (first ? header.previousAdjacent != 0
              : header.previousAdjacent < DataStart() ||
                    int64_t(header.previousAdjacent) + TBlockHeader::kBytes > offset)
        return Fail(error, ": the block" + At(offset) + " names an impossible neighbour");
    return true;
}

// Treats the file header as a node of the free list. The list is thus a ring through offset 0, and
// linking needs no special case for its first or last block.
bool TBlockFile::LoadNode(int32_t offset, TBlockHeader& header) {
    if (offset == 0)
        return LoadFileHeader(header);
    if (!LoadBlock(offset, header, TStorageError::Damaged))
        return false;
    if (!header.Free())
        return Fail(TStorageError::Damaged, ": the free list leads to a block in use" + At(offset));
    return true;
}

// Checks an offset given by a caller. A failure of any check is reported as NotABlock.
bool TBlockFile::LoadAllocated(int32_t offset, TBlockHeader& header) {
    if (offset <= 0 || !LoadBlock(offset, header, TStorageError::NotABlock))
        return Fail(TStorageError::NotABlock, At(offset));
    if (header.next != -1 || header.previous != -1 || header.size <= 0)
        return Fail(TStorageError::NotABlock, At(offset));
    // The content of a block may happen to look like a header. So the block before must also end
    // exactly at this offset, which rules out most offsets into the middle of a block.
    if (header.previousAdjacent > 0) {
        TBlockHeader before;
        if (!LoadBlock(header.previousAdjacent, before, TStorageError::NotABlock) ||
            int64_t(header.previousAdjacent) + TBlockHeader::kBytes + before.size != offset)
            return Fail(TStorageError::NotABlock, At(offset));
    }
    return true;
}

bool TBlockFile::StoreHeader(int32_t offset, const TBlockHeader& header) {
    uint8_t raw[TBlockHeader::kBytes];
    header.Encode(raw);
    return WriteAt(offset, raw, sizeof raw);
}

// Reads the node afresh and changes one link. Two calls in a row may therefore concern the same
// node, as when the only free block is unlinked and both neighbours are the file header.
bool TBlockFile::SetNext(int32_t offset, int32_t next) {
    TBlockHeader header;
    if (!LoadNode(offset, header))
        return false;
    header.next = next;
    return StoreHeader(offset, header);
}

bool TBlockFile::SetPrevious(int32_t offset, int32_t previous) {
    TBlockHeader header;
    if (!LoadNode(offset, header))
        return false;
    header.previous = previous;
    return StoreHeader(offset, header);
}

bool TBlockFile::Unlink(const TBlockHeader& block) {
    // For a list of A and B, unlinking A sets the file header's next to B and B's previous to 0.
    // The block's own header is not touched, so the caller has to write it or absorb it.
    return SetNext(block.previous, block.next) && SetPrevious(block.next, block.previous);
}

// The block after the one at offset (of size bytes) now follows it; with none after it,
// it is the last block of the file.
bool TBlockFile::FixAfter(int32_t offset, int32_t size) {
    // Must follow each change of where a block begins or ends, or the next structure check finds a
    // wrong neighbour.
    int64_t after = int64_t(offset) + TBlockHeader::kBytes + size;
    int64_t length = Length();
    TBlockHeader header;
    if (after == length) {
        if (!LoadFileHeader(header))
            return false;
        header.previousAdjacent = offset;
        return StoreHeader(0, header);
    }
    if (!LoadBlock(int32_t(after), header, TStorageError::Damaged))
        return false;
    header.previousAdjacent = offset;
    return StoreHeader(int32_t(after), header);
}

// --- open and close ------------------------------------------------------------------------

TBlockFile::TBlockFile(std::string fileName, uint16_t granularity, uint16_t userHeaderSize)
    : fileName_(std::move(fileName)), granularity_(granularity), userHeaderSize_(userHeaderSize) {}

TBlockFile::~TBlockFile() {
    Close();
}

void TBlockFile::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool TBlockFile::Open() {
    ClearError();
    Close();
    broken_ = false;
    // This also keeps out a unit of 0, by which AllocateBlock would divide.
    if (granularity_ < 16)
        return Fail(TStorageError::InvalidRequest, ": the allocation unit is below 16 bytes");
    file_ = hostfs::OpenStream(fileName_, "r+b");
    if (!file_) {
        // Only a file that does not exist yet is created: an existing one is never cut.
        int openError = errno;
        // The x makes creation fail if the file has appeared or was there all along, so its
        // content survives.
        std::FILE* created = hostfs::OpenStream(fileName_, "wbx");
        if (!created && errno == EEXIST)
            errno = openError; // say why the existing file cannot be opened
        if (!created || std::fclose(created) != 0)
            return Fail(TStorageError::CannotOpen, ": " + SystemText());
        file_ = hostfs::OpenStream(fileName_, "r+b");
        if (!file_)
            return Fail(TStorageError::CannotOpen, ": " + SystemText());
    }
    // Unbuffered, so that a failed write is seen at once and can be undone.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ec;
    // Rollback resizes the file by its path. The absolute form still works if the current
    // directory changes in the meantime.
    openedPath_ = std::filesystem::absolute(fileName_, ec).string();
    if (ec)
        openedPath_ = fileName_;

    int64_t length = Length();
    bool ok;
    if (length < 0) {
        ok = Fail(TStorageError::ReadFailed);
    } else if (length > kMaxFileLength) {
        ok = Fail(TStorageError::TooLarge);
    } else if (length == 0) {
        // An empty file gets its header and a zeroed user header. The change ends with this
        // branch, before the Close below, so a failed start is cut back to length 0 while the file
        // is still open, and the next Open can try again.
        TChange change(*this);
        TBlockHeader header;
        header.size = userHeaderSize_;
        std::vector<uint8_t> zeros(userHeaderSize_);
        ok = StoreHeader(0, header) && WriteAt(TBlockHeader::kBytes, zeros.data(), zeros.size()) &&
             Flush();
        if (ok)
            change.Commit();
    } else {
        ok = CheckStructure();
    }
    if (!ok)
        Close();
    return ok;
}

// Walks the file twice: first block by block from the start, which must end exactly at the file's
// end, then along the free list, which must hold the free blocks found in the first walk. Offsets
// of blocks in use are appended to the caller's list if there is one; after a failure that list
// may be partly filled.
bool TBlockFile::CheckStructure(std::vector<int32_t>* allocated) {
    ClearError();
    if (!Usable())
        return false;
    TBlockHeader fileHeader;
    if (!LoadFileHeader(fileHeader))
        return false;
    int64_t length = Length();
    if (length > kMaxFileLength)
        return Fail(TStorageError::TooLarge);

    std::vector<int32_t> freeBlocks; // in file order, so sorted
    int64_t position = DataStart();
    int64_t before = 0;
    // Each round advances by at least a header, so the loop ends whatever the sizes say.
    while (position < length) {
        if (position + TBlockHeader::kBytes > length)
            return Fail(TStorageError::Damaged, ": the file ends inside a block header");
        uint8_t raw[TBlockHeader::kBytes];
        if (!ReadAt(position, raw, sizeof raw))
            return false;
        TBlockHeader header;
        header.Decode(raw);
        if (header.size < 0 || position + TBlockHeader::kBytes + header.size > length)
            return Fail(TStorageError::Damaged,
                        ": the block" + At(position) + " runs past the end of the file");
        if (header.previousAdjacent != before)
            return Fail(TStorageError::Damaged,
                        ": the block" + At(position) + " does not follow the block before it");
        // A free block may have size 0, as a split can leave just a header over. A block in use
        // may not.
        if (header.Free())
            freeBlocks.push_back(int32_t(position));
        else if (!header.Allocated() || header.size == 0)
            return Fail(TStorageError::Damaged,
                        ": the block" + At(position) + " is neither free nor in use");
        else if (allocated)
            allocated->push_back(int32_t(position));
        before = position;
        position += TBlockHeader::kBytes + int64_t(header.size);
    }
    if (fileHeader.previousAdjacent != before)
        return Fail(TStorageError::Damaged, ": the file header names the wrong last block");

    // The free list holds every free block once, and its links agree in both directions.
    int32_t current = fileHeader.next;
    int32_t previous = 0;
    size_t steps = 0;
    while (current != 0) {
        // A list longer than the number of free blocks must visit one of them twice.
        if (++steps > freeBlocks.size())
            return Fail(TStorageError::Damaged, ": the free list runs in a circle");
        if (!std::binary_search(freeBlocks.begin(), freeBlocks.end(), current))
            return Fail(TStorageError::Damaged,
                        ": the free list leads to no free block" + At(current));
        uint8_t raw[TBlockHeader::kBytes];
        if (!ReadAt(current, raw, sizeof raw))
            return false;
        TBlockHeader header;
        header.Decode(raw);
        if (header.previous != previous)
            return Fail(TStorageError::Damaged, ": the free list's links disagree" + At(current));
        previous = current;
        current = header.next;
    }
    if (fileHeader.previous != previous)
        return Fail(TStorageError::Damaged, ": the file header names the wrong last free block");
    // A free block outside the list would be merged and unlinked by links nobody checked.
    if (steps != freeBlocks.size())
        return Fail(TStorageError::Damaged, ": a free block is missing from the free list");
    return true;
}

// --- allocation ----------------------------------------------------------------------------

int32_t TBlockFile::AllocateBlock(int32_t size) {
    // Finds or makes a block and returns its offset, or 0 on failure. It neither opens a change
    // nor flushes: Allocate and Resize do that, so that Resize can undo the allocation together
    // with its copying.
    if (size <= 0)
        return Fail(TStorageError::InvalidRequest, ": a block needs a size above 0");
    // Rounds up to whole units: with a unit of 16, a request for 20 bytes gives (20 + 15) / 16 *
    // 16 = 32.
    int64_t needed = (int64_t(size) + granularity_ - 1) / granularity_ * granularity_;
    if (needed > kMaxFileLength)
        return Fail(TStorageError::TooLarge);
    TBlockHeader fileHeader;
    if (!LoadFileHeader(fileHeader))
        return 0;
    int64_t length = Length();

    // Exact fit, else the largest free block (the first of equal ones).
    int32_t chosen = 0;
    TBlockHeader block;
    bool exact = false;
    int32_t current = fileHeader.next;
    int32_t previous = 0;
    int64_t steps = 0;
    // Each free block takes up at least a header, so a sound list cannot have more entries than
    // this.
    int64_t maxSteps = (length - DataStart()) / TBlockHeader::kBytes;
    while (current != 0) {
        if (++steps > maxSteps)
            return Fail(TStorageError::Damaged, ": the free list runs in a circle");
        TBlockHeader header;
        if (!LoadNode(current, header))
            return 0;
        if (header.previous != previous)
            return Fail(TStorageError::Damaged, ": the free list's links disagree" + At(current));
        if (header.size == needed) {
            chosen = current;
            block = header;
            exact = true;
            break;
        }
        // With 64 bytes needed and free blocks of 80, 200 and 96, the one of 200 is taken, which
        // leaves the most useful remainder. A block of exactly 64 would end the search at once.
        if (header.size > needed && (chosen == 0 || header.size > block.size)) {
            chosen = current;
            block = header;
        }
        previous = current;
        current = header.next;
    }
    // Checked only when the walk reached the end of the list; after an exact fit the tail was not
    // seen.
    if (current == 0 && fileHeader.previous != previous)
        return Fail(TStorageError::Damaged, ": the file header names the wrong last free block");

    // A block too small to leave room for the header of a remainder is taken whole.
    if (chosen != 0 && !exact && block.size < needed + TBlockHeader::kBytes)
        exact = true;

    if (chosen != 0 && exact) {
        if (!Unlink(block))
            return 0;
        // Both links at -1 mark a block in use. The size stays as it was, so a block taken whole
        // may be larger than needed, and its neighbours need no change.
        block.next = block.previous = -1;
        return StoreHeader(chosen, block) ? chosen : 0;
    }

    if (chosen != 0) {
        // The allocated block takes the first needed bytes; the rest stays free in its
        // place in the list.
        int32_t rest = int32_t(chosen + TBlockHeader::kBytes + needed);
        TBlockHeader remainder;
        remainder.next = block.next;
        remainder.previous = block.previous;
        remainder.previousAdjacent = chosen;
        // Splitting a block of 200 bytes at offset 1000 for 64 needed puts the rest at 1064 plus a
        // header, with 136 bytes less a header. It can come out as 0: such a block fits no
        // request, but keeps its place until a neighbour merges with it.
        remainder.size = int32_t(block.size - needed - TBlockHeader::kBytes);
        // The remainder takes over the old block's place in the list by changing both neighbours'
        // links. The block after it must now name the remainder as the one before it, hence
        // FixAfter.
        if (!SetNext(block.previous, rest) || !SetPrevious(block.next, rest) ||
            !StoreHeader(rest, remainder) || !FixAfter(rest, remainder.size))
            return 0;
        block.next = block.previous = -1;
        block.size = int32_t(needed);
        return StoreHeader(chosen, block) ? chosen : 0;
    }

    // No free block fits: append.
    if (length + TBlockHeader::kBytes + needed > kMaxFileLength)
        return Fail(TStorageError::TooLarge);
    // The header's idea of the last block is checked against the real end of the file before
    // anything is appended, because the new block will point back to it.
    int32_t last = fileHeader.previousAdjacent;
    if (last == 0) {
        if (length != DataStart())
            return Fail(TStorageError::Damaged, ": the file header names the wrong last block");
    } else {
        TBlockHeader lastHeader;
        if (!LoadBlock(last, lastHeader, TStorageError::Damaged))
            return 0;
        if (int64_t(last) + TBlockHeader::kBytes + lastHeader.size != length)
            return Fail(TStorageError::Damaged, ": the file header names the wrong last block");
    }
    int32_t offset = int32_t(length);
    block.next = block.previous = -1;
    block.previousAdjacent = last;
    block.size = int32_t(needed);
    // Writing just the last byte stretches the file to its new length. The content before it is
    // not set, so a caller should write a new block before reading it.
    const uint8_t end = 0xFF;
    if (!StoreHeader(offset, block) ||
        !WriteAt(offset + TBlockHeader::kBytes + needed - 1, &end, 1))
        return 0;
    // The copy read at the start is still current, since nothing on this path has written the file
    // header. On the paths above SetNext or SetPrevious may have changed it, and storing this copy
    // there would undo that.
    fileHeader.previousAdjacent = offset;
    return StoreHeader(0, fileHeader) ? offset : 0;
}

int32_t TBlockFile::Allocate(int32_t size) {
    ClearError();
    if (!Usable())
        return 0;
    TChange change(*this);
    int32_t offset = AllocateBlock(size);
    // The flush belongs to the change: if it fails, the allocation is taken back and no offset is
    // given out.
    if (offset == 0 || !Flush())
        return 0;
    change.Commit();
    return offset;
}

bool TBlockFile::FreeBlock(int32_t offset) {
    TBlockHeader block;
    // Offset 0 is the file header, which can never be freed.
    if (offset == 0)
        return Fail(TStorageError::NotABlock, At(offset));
    if (!LoadBlock(offset, block, TStorageError::NotABlock))
        return false;
    if (!block.Allocated())
        return Fail(TStorageError::NotABlock, ": the block" + At(offset) + " is free already");

    bool merged = false;
    if (block.previousAdjacent > 0) {
        int32_t before = block.previousAdjacent;
        TBlockHeader header;
        if (!LoadBlock(before, header, TStorageError::Damaged))
            return false;
        if (int64_t(before) + TBlockHeader::kBytes + header.size != offset)
            return Fail(TStorageError::Damaged,
                        ": the block" + At(offset) + " does not follow the block before it");
        // Merges with free neighbours on both sides, so that two free blocks do not end up side by
        // side. Free blocks of 100 and 30 bytes around a freed one of 50 become one block of 180
        // plus two headers.
        if (header.Free()) {
            // The free block before grows over this one; it is in the list already.
            header.size += TBlockHeader::kBytes + block.size;
            if (!StoreHeader(before, header) || !FixAfter(before, header.size))
                return false;
            // From here on the grown block stands for the freed one, and the step for the block
            // after it works on that.
            offset = before;
            block = header;
            merged = true;
        }
    }
    if (!merged) {
        // Into the free list at its tail.
        TBlockHeader fileHeader;
        if (!LoadFileHeader(fileHeader))
            return false;
        int32_t tail = fileHeader.previous;
        // The old tail must have no successor; otherwise adding behind it would cut off the rest
        // of the list.
        if (tail != 0) {
            TBlockHeader tailHeader;
            if (!LoadNode(tail, tailHeader))
                return false;
            if (tailHeader.next != 0)
                return Fail(TStorageError::Damaged,
                            ": the file header names the wrong last free block");
        }
        fileHeader.previous = offset;
        if (tail == 0)
            fileHeader.next = offset;
        if (!StoreHeader(0, fileHeader) || (tail != 0 && !SetNext(tail, offset)))
            return false;
        block.next = 0;
        block.previous = tail;
        if (!StoreHeader(offset, block))
            return false;
    }

    // A free block after it is taken in.
    int64_t after = int64_t(offset) + TBlockHeader::kBytes + block.size;
    if (after < Length()) {
        // Read only now, after the list was changed above: if this neighbour was the old tail, its
        // next link already leads to the freed block, and Unlink needs the current links.
        TBlockHeader next;
        if (!LoadBlock(int32_t(after), next, TStorageError::Damaged))
            return false;
        if (next.Free()) {
            if (!LoadNode(offset, block))
                return false;
            block.size += TBlockHeader::kBytes + next.size;
            // The grown header must be stored before Unlink. If the two blocks are neighbours in
            // the list, Unlink rewrites a link in this very header, and storing the older copy
            // afterwards would bring back a link to the absorbed block.
            if (!StoreHeader(offset, block) || !Unlink(next) || !FixAfter(offset, block.size))
                return false;
        }
    }
    return true;
}

bool TBlockFile::Free(int32_t offset) {
    ClearError();
    if (!Usable())
        return false;
    TChange change(*this);
    if (!FreeBlock(offset) || !Flush())
        return false;
    change.Commit();
    return true;
}

// Returns the offset to use from now on, which differs from the old one if the block had to move,
// or 0 on failure. A block that is large enough stays where it is and is never made smaller.
int32_t TBlockFile::Resize(int32_t offset, int32_t newSize) {
    ClearError();
    if (!Usable())
        return 0;
    if (newSize <= 0)
        return Fail(TStorageError::InvalidRequest, ": a block needs a size above 0");
    TBlockHeader block;
    if (!LoadAllocated(offset, block))
        return 0;
    if (block.size >= newSize)
        return offset;

    // The new block is taken before the old one is freed, so the content is never
    // overwritten while it is copied, and a failure leaves the old block as it was.
    TChange change(*this);
    int32_t moved = AllocateBlock(newSize);
    if (moved == 0)
        return 0;
    // The content goes over in pieces of at most kCopyChunk bytes, so a large block does not need
    // a buffer of its full size.
    std::vector<uint8_t> chunk(size_t(std::min(block.size, kCopyChunk)));
    for (int32_t done = 0; done < block.size;) {
        size_t part = size_t(std::min(block.size - done, kCopyChunk));
        if (!ReadAt(int64_t(offset) + TBlockHeader::kBytes + done, chunk.data(), part) ||
            !WriteAt(int64_t(moved) + TBlockHeader::kBytes + done, chunk.data(), part))
            return 0;
        done += int32_t(part);
    }
    // FreeBlock reads the old header again, which matters: the allocation may have split the free
    // block just before it and so changed its previousAdjacent.
    if (!FreeBlock(offset) || !Flush())
        return 0;
    change.Commit();
    return moved;
}

// Gives the stored size, which is rounded up and can exceed the size asked for. 0 means failure,
// since a block in use has at least one byte.
int32_t TBlockFile::BlockSize(int32_t offset) {
    ClearError();
    TBlockHeader block;
    if (!Usable() || !LoadAllocated(offset, block))
        return 0;
    return block.size;
}

// --- content -------------------------------------------------------------------------------

// Checks a read or write of length bytes at position in the block's data area.
bool TBlockFile::CheckSpan(int32_t offset, int32_t position, int32_t length) {
    ClearError();
    if (!Usable())
        return false;
    if (position < 0 || length < 0)
        return Fail(TStorageError::InvalidRequest);
    // Offset 0 stands for the user header, which is read and written by the same calls as a block.
    int32_t size = userHeaderSize_;
    TBlockHeader block;
    if (offset != 0) {
        if (!LoadAllocated(offset, block))
            return false;
        size = block.size;
    }
    // For a block of 64 bytes, 4 bytes at position 60 just fit and 5 do not. The 64-bit sum keeps
    // large values from wrapping round to a small one.
    if (int64_t(position) + length > size)
        return Fail(TStorageError::PastBlockEnd, At(offset));
    return true;
}

bool TBlockFile::ReadBlockAt(int32_t offset, void* buffer, int32_t position, int32_t length) {
    return CheckSpan(offset, position, length) &&
           ReadAt(int64_t(offset) + TBlockHeader::kBytes + position, buffer, size_t(length));
}

bool TBlockFile::WriteBlockAt(int32_t offset, const void* buffer, int32_t position,
                              int32_t length) {
    if (!CheckSpan(offset, position, length))
        return false;
    // An empty write is still checked above, but needs neither a change nor a flush.
    if (length == 0)
        return true;
    TChange change(*this);
    if (!WriteAt(int64_t(offset) + TBlockHeader::kBytes + position, buffer, size_t(length)) ||
        !Flush())
        return false;
    change.Commit();
    return true;
}

// The error flag is cleared after a failure so that the stream can be used again, not least by the
// rollback that follows.
bool TBlockFile::Flush() {
    if (!file_)
        return Fail(TStorageError::NotOpen);
    if (std::fflush(file_) != 0) {
        std::string text = SystemText();
        std::clearerr(file_);
        return Fail(TStorageError::WriteFailed, ": " + text);
    }
    return true;
}

// Joins file name, message and detail. The details bring their own separator, which gives for
// example "name: The file is damaged: the free list runs in a circle."
std::string TBlockFile::ErrorText() const {
    const char* text = "";
    switch (error_) {
    case TStorageError::None:
        return {};
    case TStorageError::InvalidRequest:
        text = "The request does not fit the file";
        break;
    case TStorageError::CannotOpen:
        text = "The file cannot be opened";
        break;
    case TStorageError::WrongKind:
        text = "The file is not of the expected kind";
        break;
    case TStorageError::Damaged:
        text = "The file is damaged";
        break;
    case TStorageError::ReadFailed:
        text = "The file cannot be read";
        break;
    case TStorageError::WriteFailed:
        // This holds because a failed write within a change is rolled back, and a rollback that
        // fails replaces the error with Broken.
        text = "The file cannot be written; it was left as it was";
        break;
    case TStorageError::Broken:
        text = "The file could not be written and may be damaged";
        break;
    case TStorageError::NotABlock:
        text = "No record is stored there";
        break;
    case TStorageError::PastBlockEnd:
        text = "The data does not fit the record";
        break;
    case TStorageError::TooLarge:
        text = "The file would grow too large";
        break;
    case TStorageError::NotOpen:
        text = "The file is not open";
        break;
    case TStorageError::KeyExists:
        text = "The record exists already";
        break;
    case TStorageError::NoSuchKey:
        text = "The record does not exist";
        break;
    case TStorageError::IndexFull:
        text = "The file holds as many records as it can";
        break;
    }
    return fileName_ + ": " + text + errorDetail_ + ".";
}
