/*
 * Checks a keyed record file by calling TAbsSimpleDatabase on real files in a scratch directory
 * and comparing both its answers and the bytes on disk. A 4-byte user header names the index
 * block, which holds a 16-bit count and then sorted entries of a 4-byte record offset and the key.
 * A key is inserted with a size first, and then its record can be written, read or resized.
 * Several tests open the file a second time, because only that proves the index was stored as well
 * as kept in memory. Others damage the bytes or limit the file's size, and check that a refused
 * call leaves the file as it was.
 */
#include "app/simple_database.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "tests/app/storage_test_files.h"
#include "tests/support/scratch_dir.h"

namespace {

struct TKey {
    uint8_t bytes[2];
};
// Stores the low byte first, so 0x100 becomes the bytes 00 01. The database compares keys byte by
// byte, which makes their order differ from that of the numbers.
TKey Key(uint16_t number) {
    return {{uint8_t(number), uint8_t(number >> 8)}};
}
uint16_t Number(const uint8_t* key) {
    return storage_le::Get16(key);
}

class SimpleDatabaseTest : public ::testing::Test {
protected:
    TScratchDir dir;
    std::string path = dir.File("zvwin.emu");

    // Lists the keys in index order, not in the order of insertion, so a test can compare the
    // sorting directly.
    std::vector<uint16_t> Keys(const TAbsSimpleDatabase& db) {
        std::vector<uint16_t> keys;
        for (int i = 0; i < db.Count(); ++i)
            keys.push_back(Number(db.KeyAt(i)));
        return keys;
    }
};

TEST_F(SimpleDatabaseTest, NewFileHasAnEmptyIndex) {
    {
        TAbsSimpleDatabase db(path, 256, 2);
        ASSERT_TRUE(db.Open()) << db.ErrorText();
        EXPECT_EQ(db.Capacity(), 20);
    }
    std::string bytes = Bytes(path);
    // File header 16, user header 4, block header 16 and block data 256, 292 bytes in all. Twenty
    // entries of 6 bytes and the count need 122 bytes, which is rounded up to one unit of 256.
    ASSERT_EQ(bytes.size(), 16u + 4 + 16 + 256);
    EXPECT_EQ(Get32(bytes, 12), 4);  // user header size
    EXPECT_EQ(Get32(bytes, 16), 20); // the index block
    EXPECT_EQ(Get32(bytes, 20 + 12), 256);
    EXPECT_EQ(bytes[36], 0);
    EXPECT_EQ(bytes[37], 0);

    TAbsSimpleDatabase again(path, 256, 2);
    ASSERT_TRUE(again.Open()) << again.ErrorText();
    // A new index reports 20 entries, but a reopened one works its capacity out from the block's
    // size. Code must therefore not expect the number to survive closing the file.
    EXPECT_EQ(again.Capacity(), 42); // (256 - 2) / 6
    EXPECT_EQ(again.Count(), 0);
    // Opening an existing file must not write to it.
    EXPECT_EQ(Bytes(path), bytes);
}

TEST_F(SimpleDatabaseTest, KeysStayInOrder) {
    TAbsSimpleDatabase db(path, 256, 2);
    ASSERT_TRUE(db.Open());
    // 0x80 is there to catch a signed comparison, which would put it before the small keys.
    for (uint16_t n : {5, 1, 3, 0x80, 0x100}) {
        TKey key = Key(n);
        ASSERT_TRUE(db.Insert(&key, 100)) << n;
    }
    // Unsigned bytes, low byte first: 0x100 sorts before 1.
    EXPECT_EQ(Keys(db), (std::vector<uint16_t>{0x100, 1, 3, 5, 0x80}));
    int position = -1;
    TKey four = Key(4), three = Key(3);
    EXPECT_FALSE(db.Find(&four, position));
    // When a key is missing, the position is where it would go: 4 belongs after 0x100, 1 and 3, so
    // at 3.
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(db.Find(&three, position));
    EXPECT_EQ(position, 2);

    std::string before = Bytes(path);
    // A duplicate is refused before anything is written; the bytes and the count prove it.
    EXPECT_FALSE(db.Insert(&three, 50));
    EXPECT_EQ(db.Error(), TStorageError::KeyExists);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(db.Count(), 5);
}

TEST_F(SimpleDatabaseTest, RecordsAreWrittenReplacedAndReadBack) {
    std::vector<uint8_t> first = Pattern(300, 1), grown = Pattern(1000, 2);
    TKey one = Key(1), two = Key(2), absent = Key(9);
    {
        TAbsSimpleDatabase db(path, 256, 2);
        ASSERT_TRUE(db.Open());
        ASSERT_TRUE(db.Insert(&one, 300));
        ASSERT_TRUE(db.Insert(&two, 300));
        // RecordSize gives the room in the block and not the size asked for: 300 is rounded up to
        // two units of 256. That is why writing 1000 bytes fails below until Resize has made it
        // 1024.
        EXPECT_EQ(db.RecordSize(&one), 512);
        ASSERT_TRUE(db.Write(&one, first.data(), 300));
        ASSERT_TRUE(db.Write(&two, first.data(), 300));
        EXPECT_FALSE(db.Write(&one, grown.data(), 1000));
        EXPECT_EQ(db.Error(), TStorageError::PastBlockEnd);

        // A longer record moves its block; the index follows it.
        ASSERT_TRUE(db.Resize(&one, 1000)) << db.ErrorText();
        EXPECT_EQ(db.RecordSize(&one), 1024);
        std::vector<uint8_t> back(300);
        ASSERT_TRUE(db.Read(&one, back.data(), 300));
        // The old contents must have moved along with the block.
        EXPECT_EQ(back, first);
        ASSERT_TRUE(db.Write(&one, grown.data(), 1000));

        // A missing key gives -1 as its size, since 0 could be taken for an empty record.
        EXPECT_EQ(db.RecordSize(&absent), -1);
        EXPECT_FALSE(db.Read(&absent, back.data(), 1));
        EXPECT_EQ(db.Error(), TStorageError::NoSuchKey);
        EXPECT_FALSE(db.Resize(&absent, 10));
        EXPECT_TRUE(db.Resize(&two, 10)); // already large enough
    }
    TAbsSimpleDatabase db(path, 256, 2);
    ASSERT_TRUE(db.Open()) << db.ErrorText();
    std::vector<uint8_t> back(1000);
    ASSERT_TRUE(db.Read(&one, back.data(), 1000));
    EXPECT_EQ(back, grown);
    back.resize(300);
    ASSERT_TRUE(db.Read(&two, back.data(), 300));
    EXPECT_EQ(back, first);
    EXPECT_TRUE(db.CheckStructure());
}

// The twenty-first key grows the index by twenty entries: in place when its block has
// room (key size 2), else in a new block that the user header then names (key size 8).
TEST_F(SimpleDatabaseTest, IndexGrowsByTwenty) {
    // The count and 40 entries need 2 + 40 * 6 = 242 bytes with 2-byte keys, which still fits in
    // 256. With 8-byte keys an entry takes 12 bytes, so 20 entries already use 242 and 40 need
    // 482, and the index has to move.
    for (uint16_t keySize : {2, 8}) {
        SCOPED_TRACE(keySize);
        TScratchDir scratch;
        std::string name = scratch.File("db");
        int32_t firstIndex;
        {
            TAbsSimpleDatabase db(name, 256, keySize);
            ASSERT_TRUE(db.Open());
            firstIndex = db.IndexOffset();
            // Inserts from 20 down to 0, so a new key goes to the front and shifts the existing
            // entries. The record holds the key's own number, which shows later whether offsets
            // and keys stayed together.
            for (uint16_t n = 0; n < 21; ++n) {
                std::vector<uint8_t> key(keySize, 0);
                key[0] = uint8_t(20 - n);
                ASSERT_TRUE(db.Insert(key.data(), 10)) << n;
                uint8_t content = uint8_t(20 - n);
                ASSERT_TRUE(db.Write(key.data(), &content, 1));
            }
            EXPECT_EQ(db.Capacity(), 40);
            // The header on disk has to follow the index at once, not at closing.
            EXPECT_EQ(Get32(Bytes(name), 16), db.IndexOffset());
            EXPECT_EQ(db.IndexOffset() != firstIndex, keySize == 8);
        }
        TAbsSimpleDatabase db(name, 256, keySize);
        ASSERT_TRUE(db.Open()) << db.ErrorText();
        ASSERT_EQ(db.Count(), 21);
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(db.KeyAt(i)[0], i);
            uint8_t content = 0xFF;
            ASSERT_TRUE(db.Read(db.KeyAt(i), &content, 1));
            EXPECT_EQ(content, i);
        }
        EXPECT_TRUE(db.CheckStructure());
    }
}

TEST_F(SimpleDatabaseTest, DamagedIndexIsRefused) {
    int32_t index, record;
    {
        TAbsSimpleDatabase db(path, 256, 2);
        ASSERT_TRUE(db.Open());
        TKey one = Key(1), two = Key(2);
        ASSERT_TRUE(db.Insert(&one, 10));
        ASSERT_TRUE(db.Insert(&two, 10));
        index = db.IndexOffset();
        int position;
        db.Find(&two, position);
        // Skips the block header (16), the count (2) and the first entry (6) to reach the record
        // offset of the second key.
        record = Get32(Bytes(path), index + 16 + 2 + 6);
    }
    const std::string good = Bytes(path);
    // Start of the index data. The count is at data, the first record offset at data + 2 and the
    // first key at data + 6. Writing 7 over that key puts it above the second key, 2, and a count
    // of 43 is one more than the 42 that fit.
    const int32_t data = index + 16;
    struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"count above capacity", [&](std::string& s) { Patch16(s, data, 43); }},
        {"count far above capacity", [&](std::string& s) { Patch16(s, data, 0xFFFF); }},
        {"keys out of order", [&](std::string& s) { Patch16(s, data + 2 + 4, 7); }},
        {"two keys, one record", [&](std::string& s) { Patch32(s, data + 2, record); }},
        {"entry past the end", [&](std::string& s) { Patch32(s, data + 2, 1 << 24); }},
        {"entry inside a record", [&](std::string& s) { Patch32(s, data + 2, record + 20); }},
        {"entry names the index", [&](std::string& s) { Patch32(s, data + 2, index); }},
        {"no index block there", [&](std::string& s) { Patch32(s, 16, index + 8); }},
        {"index past the end", [&](std::string& s) { Patch32(s, 16, 1 << 30); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the good bytes again, so a case carries one kind of damage only.
        std::string bytes = good;
        c.damage(bytes);
        SetBytes(path, bytes);
        TAbsSimpleDatabase db(path, 256, 2);
        EXPECT_FALSE(db.Open());
        EXPECT_EQ(db.Error(), TStorageError::Damaged);
        EXPECT_NE(db.ErrorText().find("damaged"), std::string::npos) << db.ErrorText();
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(db.Count(), 0);
        // Refusing a damaged file must not change it, so its contents remain available for a
        // repair.
        EXPECT_EQ(Bytes(path), bytes);
    }
    // A file of another kind (no 4-byte user header) is not taken for a database.
    TBlockFile(dir.File("icons.icd"), 512, 0).Open();
    TAbsSimpleDatabase other(dir.File("icons.icd"), 512, 2);
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.Error(), TStorageError::WrongKind);
}

TEST_F(SimpleDatabaseTest, FailedInsertKeepsFileAndIndex) {
    TAbsSimpleDatabase db(path, 256, 8);
    ASSERT_TRUE(db.Open());
    std::vector<uint8_t> key(8, 0);
    // Fills the index to its capacity of 20, so that the next insert cannot succeed without
    // growing it.
    for (int n = 0; n < 20; ++n) {
        key[0] = uint8_t(n);
        ASSERT_TRUE(db.Insert(key.data(), 10));
    }
    std::string before = Bytes(path);
    int32_t index = db.IndexOffset();
    key[0] = 99;
    {
        // The index must move to grow, and the record needs room too; neither fits.
        TFileSizeLimit limit(before.size() + 300);
        // The larger index alone needs 482 bytes of data, more than the 300 the limit leaves.
        EXPECT_FALSE(db.Insert(key.data(), 10));
        EXPECT_EQ(db.Error(), TStorageError::WriteFailed);
        EXPECT_FALSE(db.Insert(key.data(), 4000));
    }
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(db.Count(), 20);
    EXPECT_EQ(db.Capacity(), 20);
    EXPECT_EQ(db.IndexOffset(), index);
    int position;
    EXPECT_FALSE(db.Find(key.data(), position));
    // With the limit gone the same insert works, so the failures left neither a half-made entry
    // nor an unusable database behind.
    ASSERT_TRUE(db.Insert(key.data(), 10)) << db.ErrorText();
    EXPECT_EQ(db.Count(), 21);
}

} // namespace
