/*
 * Checks the block file from two sides: through the TBlockFile calls and by decoding the raw bytes
 * on disk. A file starts with a 16-byte header and an optional user header, followed by blocks
 * that each carry a header of the same size. In the file header, next and previous name the first
 * and last free block and previousAdjacent names the last block of the file; in a free block they
 * link the free list and name the block just before it. Tests allocate, free or resize, then
 * compare list, sizes and contents.
 */
#include "app/block_file.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "tests/app/storage_test_files.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kHeader = TBlockHeader::kBytes;

// The offset counts from the start of the file, and the bytes must reach at least sixteen beyond
// it, since nothing is checked here.
TBlockHeader HeaderAt(const std::string& bytes, int32_t offset) {
    TBlockHeader header;
    header.Decode(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
    return header;
}

class BlockFileTest : public ::testing::Test {
protected:
    TScratchDir dir;
    std::string path = dir.File("blocks.dat");
    // Hands back the object even when opening fails; the failure is recorded and the test goes on.
    // The caller owns the file, and user is the length of its user header, which has to match that
    // of an existing file.
    std::unique_ptr<TBlockFile> Open(uint16_t granularity = 256, uint16_t user = 0) {
        auto file = std::make_unique<TBlockFile>(path, granularity, user);
        EXPECT_TRUE(file->Open()) << file->ErrorText();
        return file;
    }
    // Offsets in list order, from the file on disk.
    std::vector<int32_t> FreeList() {
        std::string bytes = Bytes(path);
        std::vector<int32_t> list;
        // The walk starts at the first free block named by the file header and ends at a zero
        // link. The cap of 100 entries keeps a circular list from holding up the test.
        for (int32_t at = HeaderAt(bytes, 0).next; at != 0 && list.size() < 100;
             at = HeaderAt(bytes, at).next)
            list.push_back(at);
        return list;
    }
};

TEST_F(BlockFileTest, NewFileHoldsHeaderAndZeroUserHeader) {
    auto file = Open(256, 4);
    std::string bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 20u);
    // The length is given because the text is full of zero bytes and would otherwise end at the
    // first. It is 16 bytes of header and 4 of user header.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\0\0\0\0\0\0\0\0\4\0\0\0\0\0\0\0", 20));

    // The user header is the pseudo-block at offset 0.
    uint8_t in[4] = {1, 2, 3, 4}, out[4] = {};
    EXPECT_TRUE(file->WriteBlock(0, in, 4));
    EXPECT_TRUE(file->ReadBlock(0, out, 4));
    EXPECT_EQ(std::memcmp(in, out, 4), 0);
    // Position and length together make 5, one more than the user header holds.
    EXPECT_FALSE(file->WriteBlockAt(0, in, 1, 4));
    EXPECT_EQ(file->Error(), TStorageError::PastBlockEnd);
}

TEST_F(BlockFileTest, OpenRefusesOtherKindsAndBadUnits) {
    // The returned pointer is dropped at once, so the object is gone and just the file on disk
    // stays, made with a user header of 4 bytes.
    Open(256, 4);
    TBlockFile other(path, 256, 8);
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.Error(), TStorageError::WrongKind);
    EXPECT_FALSE(other.IsOpen());

    TBlockFile small(dir.File("small.dat"), 15, 0);
    EXPECT_FALSE(small.Open());
    EXPECT_EQ(small.Error(), TStorageError::InvalidRequest);

    TBlockFile nowhere(dir.File("missing/x.dat"), 256, 0);
    EXPECT_FALSE(nowhere.Open());
    EXPECT_EQ(nowhere.Error(), TStorageError::CannotOpen);
    EXPECT_NE(nowhere.ErrorText().find("cannot be opened"), std::string::npos);

    // An existing file is never replaced by a new one, whatever keeps it from opening.
    TBlockFile folder(dir.Path(), 256, 0);
    // The path names the scratch folder itself: it exists, so nothing may be created in its place,
    // and the error text has to say that it is a directory.
    EXPECT_FALSE(folder.Open());
    EXPECT_EQ(folder.Error(), TStorageError::CannotOpen);
    EXPECT_NE(folder.ErrorText().find("directory"), std::string::npos) << folder.ErrorText();
}

TEST_F(BlockFileTest, AllocateRoundsUpAndAppends) {
    auto file = Open(256, 0);
    struct {
        int32_t asked, size;
    } cases[] = {{1, 256}, {256, 256}, {257, 512}};
    for (auto c : cases) {
        // With a 16-byte file header the blocks land at 16, 288 and 560: each starts 16 bytes of
        // header plus the rounded size after the one before. The file then ends at 560 + 16 + 512
        // = 1088.
        int32_t offset = file->Allocate(c.asked);
        ASSERT_NE(offset, 0);
        EXPECT_EQ(file->BlockSize(offset), c.size) << c.asked;
        std::string bytes = Bytes(path);
        EXPECT_EQ(bytes.size(), size_t(offset + kHeader + c.size));
        EXPECT_EQ(HeaderAt(bytes, 0).previousAdjacent, offset);
    }
    EXPECT_EQ(file->Allocate(0), 0);
    EXPECT_EQ(file->Error(), TStorageError::InvalidRequest);
}

TEST_F(BlockFileTest, FreeMergesFreeNeighbours) {
    auto file = Open(256, 0);
    int32_t a = file->Allocate(256), b = file->Allocate(256), c = file->Allocate(256);
    int32_t d = file->Allocate(256);
    // The blocks a and c do not touch, as b lies between them, so they stay two entries in the
    // list until b is freed as well.
    ASSERT_TRUE(file->Free(a));
    ASSERT_TRUE(file->Free(c));
    EXPECT_EQ(FreeList(), (std::vector<int32_t>{a, c}));
    ASSERT_TRUE(file->Free(b));
    EXPECT_EQ(FreeList(), (std::vector<int32_t>{a}));
    std::string bytes = Bytes(path);
    // Merging also wins back the headers of b and c: 768 + 32 = 800 bytes. From a at 16 that
    // reaches 16 + 16 + 800 = 832, where d starts, so d must now name a as its neighbour.
    EXPECT_EQ(HeaderAt(bytes, a).size, 3 * 256 + 2 * kHeader);
    EXPECT_EQ(HeaderAt(bytes, d).previousAdjacent, a);
    EXPECT_EQ(HeaderAt(bytes, 0).previous, a);
    EXPECT_TRUE(file->CheckStructure()) << file->ErrorText();
}

TEST_F(BlockFileTest, FreedLastBlockIsReused) {
    auto file = Open(256, 0);
    file->Allocate(256);
    int32_t last = file->Allocate(512);
    size_t length = Bytes(path).size();
    ASSERT_TRUE(file->Free(last));
    // Freeing the last block does not shorten the file; the space stays in the free list for the
    // next request.
    EXPECT_EQ(Bytes(path).size(), length);
    EXPECT_EQ(file->Allocate(512), last);
    EXPECT_EQ(Bytes(path).size(), length);
    EXPECT_TRUE(FreeList().empty());
}

TEST_F(BlockFileTest, ExactFitElseLargestSplit) {
    auto file = Open(256, 0);
    // Free blocks of 1024 and then 512 in list order, kept apart by blocks in use.
    int32_t big = file->Allocate(1024);
    file->Allocate(256);
    int32_t exact = file->Allocate(512);
    file->Allocate(256);
    ASSERT_TRUE(file->Free(big));
    ASSERT_TRUE(file->Free(exact));
    // The 1024-byte block comes first in the list and would be large enough, but the exact fit
    // further on wins.
    EXPECT_EQ(file->Allocate(512), exact);
    ASSERT_TRUE(file->Free(exact));

    // 768 and 1024 free: 256 splits the 1024-byte block, whose rest stays in its place.
    TBlockFile two(dir.File("two.dat"), 256, 0);
    ASSERT_TRUE(two.Open());
    int32_t large = two.Allocate(1024);
    two.Allocate(256);
    int32_t middle = two.Allocate(768);
    two.Allocate(256);
    ASSERT_TRUE(two.Free(large));
    ASSERT_TRUE(two.Free(middle));
    EXPECT_EQ(two.Allocate(256), large);
    std::string bytes = Bytes(dir.File("two.dat"));
    int32_t rest = large + kHeader + 256;
    // The block at 16 gives up 256 bytes and a new header: 1024 - 256 - 16 = 752. The rest starts
    // at 288 and takes over the old block's place in the free list, so the links on both sides and
    // the neighbour entry of the block after it have to follow.
    EXPECT_EQ(HeaderAt(bytes, rest).size, 752);
    EXPECT_EQ(HeaderAt(bytes, 0).next, rest);
    EXPECT_EQ(HeaderAt(bytes, rest).next, middle);
    EXPECT_EQ(HeaderAt(bytes, middle).previous, rest);
    EXPECT_EQ(HeaderAt(bytes, large + kHeader + 1024).previousAdjacent, rest);
    EXPECT_TRUE(two.CheckStructure()) << two.ErrorText();
}

TEST_F(BlockFileTest, BlockTooSmallToSplitIsTakenWhole) {
    // With a unit of 20, a free rest of 44 bytes cannot give 40 and keep a 16-byte header.
    auto file = Open(20, 0);
    int32_t a = file->Allocate(100);
    file->Allocate(20);
    ASSERT_TRUE(file->Free(a));
    // The 100-byte block is split here: 40 bytes go to the caller, 16 to a new header, and 100 -
    // 40 - 16 = 44 are left at offset 72. The next request would need 40 + 16 = 56 to split again,
    // so it gets all 44.
    ASSERT_EQ(file->Allocate(40), a);
    int32_t rest = a + kHeader + 40;
    EXPECT_EQ(file->Allocate(40), rest);
    EXPECT_EQ(file->BlockSize(rest), 44);
    EXPECT_TRUE(FreeList().empty());
    EXPECT_TRUE(file->CheckStructure()) << file->ErrorText();
}

TEST_F(BlockFileTest, RefusedRequestsChangeNothing) {
    auto file = Open(256, 0);
    int32_t a = file->Allocate(256);
    int32_t b = file->Allocate(256);
    ASSERT_TRUE(file->Free(a));
    // Taken after a was freed, so the comparison below covers the free list as well as the
    // contents.
    std::string before = Bytes(path);
    std::vector<uint8_t> data = Pattern(300, 1);

    EXPECT_FALSE(file->Free(a)); // free already
    EXPECT_FALSE(file->Free(0));
    EXPECT_FALSE(file->WriteBlock(b, data.data(), 257));
    EXPECT_EQ(file->Error(), TStorageError::PastBlockEnd);
    // The range 200 + 57 ends at 257, one byte past the block, although each number alone would
    // fit.
    EXPECT_FALSE(file->WriteBlockAt(b, data.data(), 200, 57));
    EXPECT_FALSE(file->ReadBlockAt(b, data.data(), 200, 57));
    EXPECT_EQ(file->Error(), TStorageError::PastBlockEnd);
    EXPECT_EQ(Bytes(path), before);

    // Only allocated blocks have a size.
    for (int32_t offset : {0, a, b + kHeader + 8, b + 4, -16, 1 << 30})
        EXPECT_EQ(file->BlockSize(offset), 0) << offset;
    // The other offsets were the file header, a free block, places inside b's data and header, a
    // negative offset and one far past the end. This one shows that b itself is still recognised.
    EXPECT_EQ(file->BlockSize(b), 256);
}

TEST_F(BlockFileTest, ResizeKeepsContentInBothDirections) {
    // Sizes are rounded up to 256 before they are compared: 100 takes 256, so growing to 256 stays
    // in place while 300 moves. 16000 takes 16128, so 16384 moves; 20224 is exactly 79 units, so
    // one byte more moves too. 40000 to 100 shrinks and stays.
    struct {
        int32_t from, to;
    } cases[] = {
        {100, 256},     {100, 300},     {16000, 16384}, {16384, 16385},
        {20000, 40000}, {20224, 20225}, {40000, 100},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        TScratchDir scratch;
        std::string name = scratch.File("r.dat");
        TBlockFile file(name, 256, 0);
        ASSERT_TRUE(file.Open());
        // A free block right before the one that grows: freeing it first would let the
        // new block overlap the content being copied.
        int32_t before = file.Allocate(256);
        int32_t block = file.Allocate(c.from);
        ASSERT_TRUE(file.Free(before));
        int32_t size = file.BlockSize(block);
        std::vector<uint8_t> data = Pattern(size_t(size), uint8_t(c.to));
        // The whole rounded size is filled, not just the bytes asked for, so the comparison below
        // shows that a move copies the full old block.
        ASSERT_TRUE(file.WriteBlock(block, data.data(), size));

        int32_t moved = file.Resize(block, c.to);
        ASSERT_NE(moved, 0) << file.ErrorText();
        if (c.to <= size)
            EXPECT_EQ(moved, block);
        else
            EXPECT_NE(moved, block);
        EXPECT_GE(file.BlockSize(moved), c.to);
        std::vector<uint8_t> back(data.size());
        ASSERT_TRUE(file.ReadBlock(moved, back.data(), size));
        EXPECT_EQ(back, data);
        EXPECT_TRUE(file.CheckStructure()) << file.ErrorText();
    }
}

TEST_F(BlockFileTest, ResizeToSmallerChangesNothing) {
    auto file = Open(256, 0);
    int32_t block = file->Allocate(512);
    std::string before = Bytes(path);
    EXPECT_EQ(file->Resize(block, 512), block);
    EXPECT_EQ(file->Resize(block, 1), block);
    EXPECT_EQ(Bytes(path), before);
    // A size of zero and an offset that is not the start of a block both give 0, which no block
    // can have as its offset.
    EXPECT_EQ(file->Resize(block, 0), 0);
    EXPECT_EQ(file->Resize(block + 16, 600), 0);
}

TEST_F(BlockFileTest, ReopenedFileKeepsBlocksAndContent) {
    std::vector<uint8_t> data = Pattern(700, 9);
    int32_t kept;
    {
        // The inner scope destroys the first object before the file is opened again, so what
        // follows is read from disk.
        auto file = Open(256, 4);
        int32_t a = file->Allocate(100);
        kept = file->Allocate(700);
        file->Allocate(300);
        ASSERT_TRUE(file->Free(a));
        ASSERT_TRUE(file->WriteBlock(kept, data.data(), 700));
    }
    TBlockFile again(path, 256, 4);
    ASSERT_TRUE(again.Open()) << again.ErrorText();
    std::vector<int32_t> allocated;
    EXPECT_TRUE(again.CheckStructure(&allocated));
    // Three blocks were allocated and a was freed again, which leaves the 768-byte and the
    // 512-byte one.
    EXPECT_EQ(allocated.size(), 2u);
    std::vector<uint8_t> back(700);
    ASSERT_TRUE(again.ReadBlock(kept, back.data(), 700));
    EXPECT_EQ(back, data);
    EXPECT_EQ(again.BlockSize(kept), 768);
}

// A file of four blocks of 256 (A free, B in use, C free, D in use) for damaging.
struct TFixture {
    int32_t a, b, c, d;
};

TFixture MakeFixture(const std::string& path) {
    TBlockFile file(path, 256, 4);
    EXPECT_TRUE(file.Open());
    // Braces evaluate their items from left to right, so the fields get the blocks in file order:
    // 20, 292, 564 and 836 after the 20 bytes of headers. With function-call parentheses that
    // order would not be fixed. Freeing a and then c gives a free list of a, c.
    TFixture f{file.Allocate(256), file.Allocate(256), file.Allocate(256), file.Allocate(256)};
    EXPECT_TRUE(file.Free(f.a));
    EXPECT_TRUE(file.Free(f.c));
    return f;
}

TEST_F(BlockFileTest, DamagedFilesAreRefused) {
    TFixture f = MakeFixture(path);
    const std::string good = Bytes(path);
    // Each entry breaks one rule in a copy of the good file. Offsets within a header are 0 for
    // next, 4 for previous, 8 for previousAdjacent and 12 for size. The entry for the missing
    // block shortens the list at both ends, in the file header and in a, so the list itself is
    // consistent and just c's own header tells that it is free.
    struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"free list in a circle", [&](std::string& s) { Patch32(s, f.c, f.a); }},
        {"free list back to itself", [&](std::string& s) { Patch32(s, f.a, f.a); }},
        {"first free past the end", [&](std::string& s) { Patch32(s, 0, 1 << 20); }},
        {"first free inside a block", [&](std::string& s) { Patch32(s, 0, f.a + 20); }},
        {"free list into a block in use", [&](std::string& s) { Patch32(s, f.a, f.b); }},
        {"last block wrong", [&](std::string& s) { Patch32(s, 8, f.c); }},
        {"size past the end", [&](std::string& s) { Patch32(s, f.d + 12, 4096); }},
        {"negative size", [&](std::string& s) { Patch32(s, f.b + 12, -32); }},
        {"wrong previous adjacent", [&](std::string& s) { Patch32(s, f.c + 8, f.a); }},
        {"half free header", [&](std::string& s) { Patch32(s, f.b, 0); }},
        {"other negative link", [&](std::string& s) { Patch32(s, f.b, -2); }},
        {"free block missing from the list",
         [&](std::string& s) {
             Patch32(s, 4, f.a);
             Patch32(s, f.a, 0);
         }},
        {"file ends inside a header", [&](std::string& s) { s.append("\1\2\3\4\5", 5); }},
        {"file shorter than its header", [&](std::string& s) { s.resize(18); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        SetBytes(path, bytes);
        TBlockFile file(path, 256, 4);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.Error(), TStorageError::Damaged);
        EXPECT_NE(file.ErrorText().find("damaged"), std::string::npos) << file.ErrorText();
        // Refusing a damaged file must not repair or rewrite it.
        EXPECT_EQ(Bytes(path), bytes);
    }
}

// Damage made while the file is open is found by the operation that meets it.
TEST_F(BlockFileTest, OperationsStopAtDamage) {
    TFixture f = MakeFixture(path);
    const std::string good = Bytes(path);
    TBlockFile file(path, 256, 4);
    ASSERT_TRUE(file.Open());

    std::string bytes = good;
    // A search that merely followed the links would go round between a and c for ever, since 1024
    // bytes fit in neither block.
    Patch32(bytes, f.c, f.a); // a circle of two free blocks, both too small
    SetBytes(path, bytes);
    EXPECT_EQ(file.Allocate(1024), 0);
    EXPECT_EQ(file.Error(), TStorageError::Damaged);
    EXPECT_NE(file.ErrorText().find("free list"), std::string::npos) << file.ErrorText();
    EXPECT_EQ(Bytes(path), bytes);

    bytes = good;
    // Free would have to look at this neighbour in order to merge, so the entry has to be checked
    // before anything is written.
    Patch32(bytes, f.b + 8, 1 << 24); // B names a neighbour outside the file
    SetBytes(path, bytes);
    EXPECT_FALSE(file.Free(f.b));
    EXPECT_EQ(file.BlockSize(f.b), 0);
    uint8_t buffer[16];
    EXPECT_FALSE(file.ReadBlock(f.b, buffer, 16));
    EXPECT_EQ(Bytes(path), bytes);

    bytes = good;
    Patch32(bytes, f.b + 12, 1 << 24); // B's size runs off the end
    SetBytes(path, bytes);
    EXPECT_FALSE(file.ReadBlock(f.b, buffer, 16));
    // Growing would copy b's content, whose stated size is 16777216 bytes; the request has to fail
    // before a new block is allocated.
    EXPECT_EQ(file.Resize(f.b, 2048), 0);
    EXPECT_EQ(Bytes(path), bytes);
}

// A write that fails (here: the file may not grow) is undone: the file stays as it was
// and the caller learns of it.
TEST_F(BlockFileTest, FailedWritesLeaveTheFileAsItWas) {
    auto file = Open(256, 0);
    int32_t a = file->Allocate(256);
    std::vector<uint8_t> data = Pattern(256, 3);
    ASSERT_TRUE(file->WriteBlock(a, data.data(), 256));
    std::string before = Bytes(path);
    {
        // Room for the new block's header but not its data.
        TFileSizeLimit limit(before.size() + 100);
        // The file is 288 bytes long, so the limit is 388: the new header ends at 304, but 1024
        // bytes of data would reach 1328. The write fails halfway, and the part already written
        // has to be taken back.
        EXPECT_EQ(file->Allocate(1024), 0);
        EXPECT_EQ(file->Error(), TStorageError::WriteFailed);
        EXPECT_EQ(file->Resize(a, 4096), 0);
        EXPECT_EQ(file->Error(), TStorageError::WriteFailed);
        EXPECT_NE(file->ErrorText().find("left as it was"), std::string::npos);
    }
    // Compared after the inner scope has ended, so the limit is gone, and the same object is used
    // on to show that its own state was restored too.
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(file->CheckStructure()) << file->ErrorText();
    // The file goes on working once it can grow again.
    int32_t moved = file->Resize(a, 4096);
    ASSERT_NE(moved, 0) << file->ErrorText();
    std::vector<uint8_t> back(256);
    ASSERT_TRUE(file->ReadBlock(moved, back.data(), 256));
    EXPECT_EQ(back, data);
}

} // namespace
