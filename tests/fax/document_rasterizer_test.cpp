// The rasteriser with a surface that records what it draws: pages and their lengths, the
// page headers and @PAGES@ against the pages made, the percentage, includes, line ends,
// text conversion and a file that cannot be written. The pages decode with netpbm's
// g3topbm to full pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fax/document_rasterizer.h"
#include "fax_document_support.h"
#include "platform/sys/resources.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZvwinResources;

namespace {

class TProgramStrings : public testing::Environment {
    void SetUp() override { SetResourceModule(&gZvwinResources); }
};
const auto* const kStrings = testing::AddGlobalTestEnvironment(new TProgramStrings);

using faxtest::TRecordingSurfaces;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

fax::TFaxVariables Vars() {
    fax::TFaxVariables v;
    v["TO"] = "Ann";
    v["FROMSYSTEM"] = "Acm\xE9"; // as the settings hold it, in the Windows set
    v["FROMPHONE"] = "555-0100";
    v["DATE"] = "12/29/26";
    v["TIME"] = "13:00:00";
    return v;
}

std::string Lines(int n, const std::string& text = "line") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += text + std::to_string(i) + "\n";
    return s;
}

struct TRun {
    TRecordingSurfaces surfaces;
    std::vector<int> percents;
    std::vector<int> linesPerPage;
    int totalPages = 0;
    bool failed = false;
    // Text and header heights of the recording surface at either resolution.
    void SetHeights(bool fine) {
        surfaces.textHeight = fine ? 32 : 16;
        surfaces.headerHeight = fine ? 28 : 14;
    }
};

void Rasterize(TRun& run, const std::string& cover, const std::string& doc, const std::string& out,
               bool fine) {
    fax::TFaxFontSpec font;
    font.face = "Courier";
    fax::TFaxRasterizer r(cover, doc, out, Vars(), font, fine, run.surfaces);
    EXPECT_EQ(font.height, fine ? 32 : 16);
    EXPECT_EQ(font.width, 16);
    run.percents = faxtest::RunRasterizer(r);
    run.totalPages = r.TotalPages();
    run.failed = r.Failed();
    if (!run.failed)
        faxtest::RasterPages(out, &run.linesPerPage);
}

std::vector<std::string> TextsAt(const TRecordingSurfaces& s, int x) {
    std::vector<std::string> out;
    for (const auto& c : s.calls)
        if (c.x == x)
            out.push_back(c.text);
    return out;
}

TEST(FaxRasterizer, PagesHeadersAndPageCountAgree) {
    TScratchDir dir;
    WriteText(dir.File("cover.txt"), "To @TO@ of @PAGES@ pages\n@to@ stays\n");
    // Two and a bit pages of text at 16 rows a line.
    WriteText(dir.File("doc.txt"), Lines(70 + 66));
    for (bool fine : {false, true}) {
        TRun run;
        run.SetHeights(fine);
        Rasterize(run, dir.File("cover.txt"), dir.File("doc.txt"), dir.File("out.fax"), fine);
        ASSERT_FALSE(run.failed);
        const int perPage = fine ? 2112 : 1056;
        ASSERT_EQ(run.linesPerPage.size(), size_t(run.totalPages));
        EXPECT_EQ(run.totalPages, 4) << "cover, then the document on three pages";
        for (int lines : run.linesPerPage)
            EXPECT_EQ(lines, perPage);
        std::vector<std::string> expected;
        for (int p = 1; p <= run.totalPages; ++p)
            expected.push_back("Page " + std::to_string(p) + " of " +
                               std::to_string(run.totalPages));
        EXPECT_EQ(TextsAt(run.surfaces, 1400), expected);
        EXPECT_EQ(TextsAt(run.surfaces, 40), std::vector<std::string>(4, "Acm\xC3\xA9"));
        EXPECT_EQ(TextsAt(run.surfaces, 1000), std::vector<std::string>(4, "12/29/26 13:00:00"));
        const auto body = TextsAt(run.surfaces, 32);
        ASSERT_GE(body.size(), 2u);
        EXPECT_EQ(body[0], "To Ann of 4 pages");
        EXPECT_EQ(body[1], "@to@ stays");
        // The percentage climbs to 100 and never passes it.
        EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
        EXPECT_EQ(run.percents.back(), 100);
    }
}

TEST(FaxRasterizer, PagesDecodeWithG3topbmToFullPages) {
    TScratchDir dir;
    WriteText(dir.File("cover.txt"), "Cover\n");
    WriteText(dir.File("doc.txt"), Lines(100));
    for (bool fine : {false, true}) {
        TRun run;
        run.surfaces.textHeight = fine ? 32 : 16;
        const std::string out = dir.File("out.fax");
        Rasterize(run, dir.File("cover.txt"), dir.File("doc.txt"), out, fine);
        ASSERT_FALSE(run.failed);
        const auto pages = faxtest::RasterPages(out);
        ASSERT_EQ(pages.size(), 3u);
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string g3 = dir.File("page.g3"), pbm = dir.File("page.pbm");
            std::ofstream(g3, std::ios::binary)
                .write(reinterpret_cast<const char*>(pages[p].data()),
                       std::streamsize(pages[p].size()));
            ASSERT_EQ(faxtest::Shell("g3topbm -reversebits " + g3 + " > " + pbm + " 2>/dev/null"),
                      0);
            faxtest::TPnm image;
            ASSERT_TRUE(faxtest::ReadPnm(pbm, image));
            EXPECT_EQ(image.width, 1728);
            EXPECT_EQ(image.height, fine ? 2112 : 1056) << "page " << p;
            // The recording surface leaves one black pixel where each text starts.
            const auto rows = faxtest::DecodeRasterPage(out, int(p));
            ASSERT_EQ(rows.size(), size_t(image.height));
            for (size_t y = 0; y < rows.size(); ++y)
                for (int x = 0; x < 1728; x += 97)
                    ASSERT_EQ(((rows[y][size_t(x >> 3)] >> (7 - (x & 7))) & 1) != 0,
                              image.pixels[y * 1728 + size_t(x)] == 0xFFFFFFu);
        }
    }
}

TEST(FaxRasterizer, EmptyDocumentKeepsItsHeaderOnly) {
    TScratchDir dir;
    WriteText(dir.File("empty.txt"), "");
    TRun run;
    Rasterize(run, "", dir.File("empty.txt"), dir.File("out.fax"), false);
    ASSERT_EQ(run.linesPerPage.size(), 1u);
    EXPECT_EQ(run.linesPerPage[0], 8 + 14 + 8);
    EXPECT_EQ(run.totalPages, 1);
    EXPECT_EQ(run.percents.back(), 100);
}

// A cover page that gives no lines (a file missing or empty) leaves a page of its header
// alone; the document's pages after it are full, in both passes alike.
TEST(FaxRasterizer, ACoverWithoutLinesLeavesItsHeaderPageAndFullPagesAfter) {
    TScratchDir dir;
    WriteText(dir.File("empty.sht"), "");
    WriteText(dir.File("doc.txt"), Lines(100)); // two pages at 16 rows a line
    for (bool fine : {false, true})
        for (const char* cover : {"missing.sht", "empty.sht"}) {
            SCOPED_TRACE(std::string(cover) + (fine ? " fine" : " normal"));
            TRun run;
            run.SetHeights(fine);
            Rasterize(run, dir.File(cover), dir.File("doc.txt"), dir.File("out.fax"), fine);
            ASSERT_FALSE(run.failed);
            const int header = fine ? 16 + 28 + 16 : 8 + 14 + 8, perPage = fine ? 2112 : 1056;
            EXPECT_EQ(run.linesPerPage, (std::vector<int>{header, perPage, perPage}));
            EXPECT_EQ(run.totalPages, 3);
            EXPECT_EQ(run.percents.back(), 100);
        }
}

TEST(FaxRasterizer, IncludesResolveNestAndStop) {
    TScratchDir dir;
    ASSERT_EQ(faxtest::Shell("mkdir '" + dir.File("sub folder") + "'"), 0);
    // A quoted name with a blank, relative to the including document's folder.
    WriteText(dir.File("main.txt"), "top\n<<\"sub folder/part one.txt\"\nbottom\r\n<<main.txt\n");
    WriteText(dir.File("sub folder/part one.txt"), "inner\r\n<<deeper.txt\n");
    WriteText(dir.File("sub folder/deeper.txt"), "deepest\n<<../main.txt\n");
    TRun run;
    Rasterize(run, "", dir.File("main.txt"), dir.File("out.fax"), false);
    ASSERT_FALSE(run.failed);
    // Every include of a document being drawn is left out, so the run ends.
    EXPECT_EQ(TextsAt(run.surfaces, 32),
              (std::vector<std::string>{"top", "inner", "deepest", "bottom"}));

    // A chain deeper than the limit stops at the limit.
    for (int i = 0; i < 20; ++i)
        WriteText(dir.File("c" + std::to_string(i) + ".txt"),
                  "c" + std::to_string(i) + "\n<<c" + std::to_string(i + 1) + ".txt\n");
    TRun chain;
    Rasterize(chain, "", dir.File("c0.txt"), dir.File("out2.fax"), false);
    EXPECT_EQ(TextsAt(chain.surfaces, 32).size(), size_t(fax::TFaxRasterizer::kMaxIncludeDepth));
}

TEST(FaxRasterizer, OutputThatCannotBeWrittenFailsAndLeavesNothing) {
    TScratchDir dir;
    WriteText(dir.File("doc.txt"), "text\n");
    TRun run;
    const std::string out = dir.File("missing/out.fax");
    Rasterize(run, "", dir.File("doc.txt"), out, false);
    EXPECT_TRUE(run.failed);
    EXPECT_FALSE(std::ifstream(out).good());
}

TEST(FaxRasterizer, ExpandVariables) {
    const fax::TFaxVariables v = Vars();
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"@TO@", "Ann"},
        {"@to@", "@to@"},
        {"a@TO@b@PAGES@c", "aAnnb3c"},
        {"@TO", "@TO"},
        {"x@nope@TO@", "x@nopeAnn"},
        {"@@TO@", "@Ann"},
        {"@TOPHONE@|@SUBJECT@", "|"},
        {"no variables", "no variables"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fax::ExpandVariables(c.in, v, 3), c.out) << c.in;
    }
}

TEST(FaxRasterizer, DocumentTextAndNames) {
    EXPECT_EQ(fax::DocumentTextToUtf8("caf\xC3\xA9", false), "caf\xC3\xA9");
    // Not UTF-8: code page 437, box drawing kept for an OEM font, nearest Windows
    // character otherwise.
    EXPECT_EQ(fax::DocumentTextToUtf8("\x82\xC4", true), "\xC3\xA9\xE2\x94\x80");
    EXPECT_EQ(fax::DocumentTextToUtf8("\x82", false), "\xC3\xA9");

    auto n = fax::ParseDocumentName("pic.bmp 2", "/docs");
    EXPECT_EQ(n.path, "/docs/pic.bmp");
    EXPECT_EQ(n.scale, 2);
    n = fax::ParseDocumentName("\"my pic.pcx\" x3", "/docs/");
    EXPECT_EQ(n.path, "/docs/my pic.pcx");
    EXPECT_EQ(n.scale, 3);
    n = fax::ParseDocumentName("/abs/doc.txt", "/docs");
    EXPECT_EQ(n.path, "/abs/doc.txt");
    EXPECT_EQ(n.scale, 1);
}

} // namespace
