// The rasterized and received fax files: written, read back, and damaged files refused.
#include "fax/fax_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fax/t4_coder.h"
#include "platform/sys/host_files.h"
#include "tests/fax/t4_test_support.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
    std::string s;
    EXPECT_TRUE(hostfs::ReadWholeFile(path, s));
    return {s.begin(), s.end()};
}

// A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
void Store(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(hostfs::WriteFileAtomically(path, bytes.data(), bytes.size()));
}

std::vector<uint8_t> Encoded(const TRow& row) {
    std::vector<uint8_t> out(fax::kT4LineBufferBytes);
    out.resize(fax::EncodeT4Line(row.data(), out.data()));
    return out;
}

struct TRead {
    // One empty page stands here from the start, so n page markers read back as n + 1 pages, and a
    // file without records as one empty page.
    std::vector<std::vector<std::vector<uint8_t>>> pages{{}};
    fax::TRasterRecord last{};
};

// Collects lines until a record is neither a line nor a page end. That record stays in last, so
// the caller can tell a proper end of file from damage.
TRead ReadRaster(const std::string& path) {
    TRead read;
    fax::TRasterFaxReader reader;
    EXPECT_TRUE(reader.Open(path));
    for (;;) {
        read.last = reader.Next();
        if (read.last == fax::TRasterRecord::kLine)
            read.pages.back().emplace_back(reader.Line().begin(), reader.Line().end());
        else if (read.last == fax::TRasterRecord::kPageEnd)
            read.pages.emplace_back();
        else
            break;
    }
    return read;
}

} // namespace

TEST(RasterFaxFile, TwoPagesHaveOneMarkerAndReadBack) {
    TScratchDir dir;
    std::mt19937 rng(3);
    std::vector<std::vector<std::vector<uint8_t>>> pages(2);
    fax::TRasterFaxWriter writer(dir.File("FAXdoc"));
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.EndPage();
        for (int y = 0; y < 30; ++y) {
            pages[p].push_back(Encoded(RandomRow(rng)));
            ASSERT_TRUE(writer.WriteLine(pages[p].back().data(), pages[p].back().size()));
        }
    }
    uint8_t none[1] = {0};
    // Lengths outside 1 to 975 are refused, here 0 and 976. The refusals do not spoil the writer:
    // Commit still succeeds, and the comparison below shows that nothing of the two lines reached
    // the file.
    EXPECT_FALSE(writer.WriteLine(none, 0));
    std::vector<uint8_t> tooLong(976, 1);
    EXPECT_FALSE(writer.WriteLine(tooLong.data(), tooLong.size()));
    ASSERT_TRUE(writer.Commit()) << writer.ErrorText();

    // Exactly one marker, between the pages: walk the records.
    std::vector<uint8_t> file = Bytes(dir.File("FAXdoc"));
    int markers = 0;
    // A record is a two-byte count, low byte first, and then that many bytes; a marker is a count
    // field alone. With 04 00 at offset 0, n is 4 and the next record starts at 6.
    for (size_t at = 0; at + 2 <= file.size();) {
        uint16_t n = uint16_t(file[at] | file[at + 1] << 8);
        at += 2;
        if (n == fax::kPageEndMarker)
            ++markers;
        else
            at += n;
    }
    EXPECT_EQ(markers, 1);
    TRead read = ReadRaster(dir.File("FAXdoc"));
    EXPECT_EQ(read.last, fax::TRasterRecord::kEndOfFile);
    EXPECT_EQ(read.pages, pages);
    // Nothing beside the file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(RasterFaxFile, EmptyFileIsOneEmptyPage) {
    TScratchDir dir;
    fax::TRasterFaxWriter writer(dir.File("FAXempty"));
    ASSERT_TRUE(writer.Commit());
    TRead read = ReadRaster(dir.File("FAXempty"));
    EXPECT_EQ(read.last, fax::TRasterRecord::kEndOfFile);
    ASSERT_EQ(read.pages.size(), 1u);
    EXPECT_TRUE(read.pages[0].empty());
}

TEST(RasterFaxFile, DamagedFilesAreRefused) {
    TScratchDir dir;
    // Counts are stored low byte first, so D0 03 is 0x03D0 = 976, one above the limit. "half a
    // count" starts with a whole record of four bytes and leaves a lone 7, so its damage shows on
    // the second Next; the others fail on the first.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"count 0", {0, 0}, "1 to 975"},
        {"count 976", {0xD0, 0x03}, "1 to 975"},
        {"half a count", {4, 0, 1, 2, 3, 4, 7}, "ends inside"},
        {"data cut short", {4, 0, 1, 2}, "ends inside"},
    };
    for (const Case& c : cases) {
        Store(dir.File("FAXbad"), c.bytes);
        fax::TRasterFaxReader reader;
        // Open succeeds for all four cases: damage in the records is reported by Next when it gets
        // there.
        ASSERT_TRUE(reader.Open(dir.File("FAXbad")));
        fax::TRasterRecord r;
        while ((r = reader.Next()) == fax::TRasterRecord::kLine) {
        }
        EXPECT_EQ(r, fax::TRasterRecord::kDamaged) << c.name;
        EXPECT_NE(reader.ErrorText().find(c.reason), std::string::npos) << reader.ErrorText();
    }
    fax::TRasterFaxReader reader;
    EXPECT_FALSE(reader.Open(dir.File("missing")));
    EXPECT_FALSE(reader.ErrorText().empty());
}

TEST(ReceivedFaxFile, PagesIndexAndHeader) {
    TScratchDir dir;
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    ASSERT_FALSE(path.empty());
    const std::string name = hostfs::FileNamePart(path);
    EXPECT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 3), "FAX");
    EXPECT_NE(fax::CreateReceivedFaxFile(dir.Path()), path);
    // A file still empty has no header for the log.
    fax::TFaxFileHeader header;
    EXPECT_FALSE(fax::ReadFaxFileHeader(path, header));

    // The contents try a 0x10, which is stored as it is, a larger page, and a page of no bytes,
    // which still gets its index entry.
    std::vector<std::vector<uint8_t>> pages = {
        {1, 2, 3, 0x10}, std::vector<uint8_t>(5000, 0x55), {}};
    fax::TReceivedFaxWriter writer(path);
    for (const auto& page : pages) {
        writer.BeginPage();
        ASSERT_TRUE(writer.Append(page));
        writer.EndPage(true);
    }
    // A page whose data phase fails keeps its bytes but is not indexed.
    writer.BeginPage();
    ASSERT_TRUE(writer.Append(std::vector<uint8_t>(77, 9)));
    writer.EndPage(false);
    const TDateTime when{PackDate(29, 12, 2026), PackTime(8, 30, 5)};
    ASSERT_TRUE(writer.Finish(when, "+49 30 1234567 long station id", fax::kFineResolution));

    std::vector<uint8_t> file = Bytes(path);
    // The 77 bytes of the failed page count as data, which makes 5081. With 37 bytes of header and
    // three index entries of 8, the file has 5142 bytes.
    const size_t data = 4 + 5000 + 0 + 77;
    ASSERT_EQ(file.size(), 37 + data + 8 * pages.size());
    ASSERT_TRUE(fax::ReadFaxFileHeader(path, header));
    EXPECT_EQ(header.date, when.date);
    EXPECT_EQ(header.time, when.time);
    // Twenty characters of the identifier are kept, the blank after "long" being the twentieth;
    // the rest is cut off.
    EXPECT_STREQ(header.remoteId, "+49 30 1234567 long ");
    EXPECT_EQ(header.indexOffset, int32_t(37 + data));
    EXPECT_EQ(header.pageCount, 3);

    fax::TFaxFile fax;
    ASSERT_TRUE(fax.Open(path)) << fax.ErrorText();
    EXPECT_TRUE(fax.IsFine());
    ASSERT_EQ(fax.Pages().size(), pages.size());
    EXPECT_EQ(fax.Pages()[1], (fax::TFaxPageInfo{37 + 4, 5000}));
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<uint8_t> got;
        ASSERT_TRUE(fax.ReadPage(i, got));
        EXPECT_EQ(got, pages[i]) << i;
    }
    std::vector<uint8_t> got;
    // Number 3 would be the failed page: its bytes are in the file, but no index entry leads to
    // them.
    EXPECT_FALSE(fax.ReadPage(3, got));
}

TEST(ReceivedFaxFile, CancelledSessionAndNoPages) {
    TScratchDir dir;
    const std::string path = dir.File("FAXcancel");
    fax::TReceivedFaxWriter writer(path);
    for (int p = 0; p < 2; ++p) {
        writer.BeginPage();
        ASSERT_TRUE(writer.Append(std::vector<uint8_t>(100, uint8_t(p))));
        writer.EndPage(true);
    }
    writer.BeginPage();
    ASSERT_TRUE(writer.Append(std::vector<uint8_t>(10, 7)));
    // The third page is still open here, as when a call is cancelled in mid-page. Finish leaves it
    // out of the index, hence the two pages below.
    ASSERT_TRUE(writer.Finish({1, 2}, "", fax::kNormalResolution));
    fax::TFaxFile fax;
    ASSERT_TRUE(fax.Open(path));
    EXPECT_EQ(fax.Header().pageCount, 2);
    EXPECT_FALSE(fax.IsFine());
    EXPECT_STREQ(fax.Header().remoteId, "");

    fax::TReceivedFaxWriter none(dir.File("FAXnone"));
    ASSERT_TRUE(none.Finish({1, 2}, "id", 0));
    // The same object opens a second file, so the two pages of the first must be gone. Without
    // pages the index follows the header directly, at 37.
    ASSERT_TRUE(fax.Open(dir.File("FAXnone")));
    EXPECT_TRUE(fax.Pages().empty());
    EXPECT_EQ(fax.Header().indexOffset, 37);
}

TEST(ReceivedFaxFile, GrowsNoLargerThanItsBound) {
    TScratchDir dir;
    fax::TReceivedFaxWriter writer(dir.File("FAXbig"));
    writer.BeginPage();
    std::vector<uint8_t> block(1 << 20, 0);
    int taken = 0;
    while (writer.Append(block))
        ++taken;
    EXPECT_LT(int64_t(taken) << 20, fax::kMaxReceivedFaxBytes);
    // The refusal may come early by the room of a full index: 0x7FFF entries of 8 bytes, 262136
    // bytes. The shifts are done in 64 bits so that they cannot overflow an int.
    EXPECT_GE(int64_t(taken + 1) << 20, fax::kMaxReceivedFaxBytes - 0x7FFF * 8);
    EXPECT_FALSE(writer.ErrorText().empty());
}

TEST(ReceivedFaxFile, DamagedFilesAreRefused) {
    TScratchDir dir;
    const std::string good = dir.File("FAXgood");
    fax::TReceivedFaxWriter writer(good);
    writer.BeginPage();
    ASSERT_TRUE(writer.Append(std::vector<uint8_t>(50, 1)));
    writer.EndPage(true);
    ASSERT_TRUE(writer.Finish({1, 2}, "peer", 0));
    const std::vector<uint8_t> base = Bytes(good); // index at 87, one entry {37, 50}

    // Overwrites bytes in a copy without making it longer, so a patch must end within the 95 bytes
    // of base: 37 of header, 50 of data and 8 of index.
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = base;
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    // The 21 letters fill the identifier field from 8 to 28 and leave no terminating zero. Two
    // pages need 16 bytes of index from 87, up to 103, but the file ends at 95. The offset
    // 0x7FFFFFFF would overflow 32-bit arithmetic once the index length is added. A page at 36
    // starts inside the header, and one of 51 bytes from 37 ends at 88, one byte into the index.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>(base.begin(), base.begin() + 36),
         "shorter"},
        {"identifier without its end", with(8, std::vector<uint8_t>(21, 'A')), "identifier"},
        {"negative page count", with(33, {0xFF, 0xFF}), "negative"},
        {"index past the end", with(33, {2, 0}), "index"},
        {"index inside the header", with(29, {10, 0, 0, 0}), "index"},
        {"index offset huge", with(29, {0xFF, 0xFF, 0xFF, 0x7F}), "index"},
        {"page before the data", with(87, {36, 0, 0, 0}), "page"},
        {"page into the index", with(91, {51, 0, 0, 0}), "page"},
        {"page of negative length", with(91, {0xFF, 0xFF, 0xFF, 0xFF}), "page"},
        {"index cut off", std::vector<uint8_t>(base.begin(), base.end() - 1), "index"},
    };
    for (const Case& c : cases) {
        Store(dir.File("FAXbad"), c.bytes);
        fax::TFaxFile fax;
        EXPECT_FALSE(fax.Open(dir.File("FAXbad"))) << c.name;
        EXPECT_NE(fax.ErrorText().find(c.reason), std::string::npos)
            << c.name << ": " << fax.ErrorText();
        EXPECT_TRUE(fax.Pages().empty());
    }
    // The unpatched file opens, so the refusals above come from the patches and cuts.
    fax::TFaxFile fax;
    EXPECT_TRUE(fax.Open(good));
}

TEST(ReceivedFaxFile, LogOrderIsDateThenTime) {
    // Sorting by time alone would give "bca"; comparing the date first and the time within a day
    // gives "abc".
    std::vector<fax::TSuperFaxInfo> log(3);
    log[0].header.date = 5, log[0].header.time = 9, log[0].path = "c";
    log[1].header.date = 4, log[1].header.time = 100, log[1].path = "a";
    log[2].header.date = 5, log[2].header.time = 1, log[2].path = "b";
    std::sort(log.begin(), log.end(), fax::ReceivedBefore);
    EXPECT_EQ(log[0].path + log[1].path + log[2].path, "abc");
}
