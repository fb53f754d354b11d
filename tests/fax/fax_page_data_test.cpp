// Received pages read back: every line of a long page is indexed and decodes to what was
// coded, lines stay within the page, and a file whose index does not fit is refused.
#include <gtest/gtest.h>

#include <random>

#include "fax/fax_page_data.h"
#include "fax/t4_coder.h"
#include "fax_document_support.h"
#include "t4_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

// A page as a modem delivers it: fill bits before some EOLs, the lines, the RTC.
std::vector<uint8_t> CodedPage(const std::vector<faxtest::TRow>& rows) {
    std::vector<uint8_t> page;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % 3 == 0)
            page.push_back(0); // fill
        uint8_t coded[fax::kT4LineBufferBytes];
        const uint16_t n = fax::EncodeT4Line(rows[i].data(), coded);
        page.insert(page.end(), coded, coded + n);
    }
    // RTC: six EOLs, byte-aligned here as a sender may do.
    for (int i = 0; i < 6; ++i)
        page.insert(page.end(), {0x00, 0x08});
    return page;
}

TEST(FaxPageData, EveryLineOfALongPageIsIndexed) {
    std::mt19937 rng(5);
    std::vector<faxtest::TRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back(faxtest::RandomRow(rng));
    const fax::TPageData page(CodedPage(rows));
    // The RTC's six EOLs open five empty lines after the page's own.
    ASSERT_EQ(page.LineCount(), 3000 + 5);
    uint8_t row[fax::kT4RowBytes];
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(page.GetLine(i, row));
        ASSERT_EQ(faxtest::Inverted(rows[size_t(i)]), std::to_array(row)) << "line " << i;
    }
    EXPECT_FALSE(page.GetLine(page.LineCount(), row));
    EXPECT_EQ(std::to_array(row), faxtest::Inverted(faxtest::TRow{}));
    EXPECT_FALSE(page.GetLine(-1, row));
}

TEST(FaxPageData, ReceivedFileOpensOrIsRefused) {
    TScratchDir dir;
    const std::string path = dir.File("FAXabcdef");
    std::mt19937 rng(9);
    std::vector<faxtest::TRow> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(faxtest::RandomRow(rng));
    const std::vector<uint8_t> coded = CodedPage(rows);
    fax::TReceivedFaxWriter writer(path);
    for (int p = 0; p < 2; ++p) {
        writer.BeginPage();
        ASSERT_TRUE(writer.Append(coded));
        writer.EndPage(true);
    }
    ASSERT_TRUE(writer.Finish({}, "REMOTE", fax::kFineResolution));

    fax::TFaxData fax(path);
    ASSERT_TRUE(fax.IsOpen()) << fax.Error();
    EXPECT_EQ(fax.PageCount(), 2);
    EXPECT_TRUE(fax.IsFine());
    const fax::TPageData second(fax, 1);
    EXPECT_EQ(second.LineCount(), 40 + 5);
    EXPECT_EQ(fax::TPageData(fax, 2).LineCount(), 0);

    // An index that points past the end.
    std::string bytes = faxtest::ReadAll(path);
    bytes[29] = char(0xF0);
    std::ofstream(path, std::ios::binary) << bytes;
    const fax::TFaxData bad(path);
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_EQ(bad.PageCount(), 0);
    EXPECT_FALSE(bad.Error().empty());
}

} // namespace
