// The fax viewer on Qt's offscreen platform: zoom and scroll ranges, page commands, the
// thumbnails and their double-click, Copy's size and its clip to the page, refused files,
// printing into a PDF read by pdfinfo; and the rasteriser's text on the 1-bit image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "fax/fax_text_surface_host.h"
#include "fax/fax_viewer.h"
#include "fax/t4_coder.h"
#include "fax_document_support.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/mono_image.h"
#include "platform/ui/window_scroll_bar.h"
#include "t4_test_support.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

LPARAM At(int x, int y) {
    return MAKELPARAM(uint16_t(x), uint16_t(y));
}

// A received fax of pages with the given line counts; line i of every page has a black
// run at the start of width i % 100 + 1.
std::string MakeFax(const TScratchDir& dir, const std::vector<int>& pages, bool fine) {
    // The name is fixed, so a second fax made in the same directory takes the place of the first;
    // a test has to be done with one before it makes the next.
    const std::string path = dir.File("FAXtest01");
    fax::TReceivedFaxWriter writer(path);
    for (int lines : pages) {
        std::vector<uint8_t> page;
        // Runs once more than there are lines. A coded line begins with its EOL, whose 12 bits fit
        // in two bytes, so the extra round adds just those two: 300 lines give 300 full codes and
        // one bare EOL.
        for (int i = 0; i <= lines; ++i) { // the last EOL closes the page
            faxtest::TRow row = faxtest::RowOfRuns({0, i % 100 + 1});
            uint8_t coded[fax::kT4LineBufferBytes];
            const uint16_t n = fax::EncodeT4Line(row.data(), coded);
            page.insert(page.end(), coded, coded + (i == lines ? 2 : n));
        }
        writer.BeginPage();
        EXPECT_TRUE(writer.Append(page));
        writer.EndPage(true);
    }
    EXPECT_TRUE(writer.Finish({}, "REMOTE", fine ? fax::kFineResolution : fax::kNormalResolution));
    return path;
}

// Menu items as the next idle update sets them.
bool Enabled(TFrameWindow& frame, UINT id) {
    // Without the update the item would still have the state from before the command under test.
    frame.UpdateMenuItems();
    return MenuItemEnabled(frame, id);
}
bool Checked(TFrameWindow& frame, UINT id) {
    frame.UpdateMenuItems();
    return MenuItemChecked(frame, id);
}

// What a message box said, copied while it was open because its controls are gone once it closes.
struct TBoxSeen {
    std::string text, caption;
};
// Handed to WhenModal before the call that opens the box, as that call does not return until the
// box is closed. If no box is open nothing is stored, and the text checks of the test fail.
void ReadAndClose(void* data) {
    auto* seen = static_cast<TBoxSeen*>(data);
    if (HWND box = ActiveModalDialog()) {
        seen->text = GetWindowText(GetDlgItem(box, 100));
        seen->caption = GetWindowText(box);
        // Pressing OK ends the modal loop; without it the test would hang in the call that opened
        // the box.
        SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
    }
}

TEST(FaxViewer, ZoomShowsNormalLinesTwice) {
    TScratchDir dir;
    fax::TFaxData fax(MakeFax(dir, {1100}, false));
    ASSERT_TRUE(fax.IsOpen()) << fax.Error();
    fax::TFaxPageViewer view(nullptr, fax);
    view.Attr.W = 800, view.Attr.H = 600;
    ASSERT_TRUE(view.Create());
    view.Show(SW_SHOW);
    Settle();
    EXPECT_EQ(view.PageData().LineCount(), 1100);
    // At normal resolution each line is shown twice to keep the page's proportions: 1100 lines
    // make 2200 rows, while the width stays 1728.
    EXPECT_EQ(view.ContentHeight(), 2200);
    EXPECT_EQ(view.ContentWidth(), 1728);
    const TRect client = view.GetClientRect();
    // Both bars show; the page scrolls by what does not fit beside them.
    const int bar = TWindowScrollBar::Thickness();
    // The client rectangle still counts the strips under the bars, so the bar thickness comes off
    // on both axes before the page is compared with it.
    EXPECT_EQ(view.RangeMax().y, 2200 - (client.Height() - bar));
    EXPECT_EQ(view.RangeMax().x, 1728 - (client.Width() - bar));
    view.SetZoom(4);
    // 2200 / 4 = 550 and 1728 / 4 = 432: the zoom number divides the size, so 4 stands for 25 %.
    EXPECT_EQ(view.ContentHeight(), 550);
    EXPECT_EQ(view.ContentWidth(), 432);
    // The page may now be narrower than the window, and the range must then be 0 and not negative.
    EXPECT_EQ(view.RangeMax().x, std::max(0, 432 - client.Width()));
    GrabToPng(view, ScreenshotPath("fax_view_25"));
    // At 25 % the page is 432 pixels wide, grey beyond; row y shows line y x 4 / 2.
    Settle();
    EXPECT_EQ(PixelAt(view, {500, 10}), TColorRef(RGB(192, 192, 192)));
    // Row 60 shows line 120, whose black run of 21 pixels is 6 pixels wide at 25 %.
    EXPECT_EQ(PixelAt(view, {2, 60}), TColorRef(RGB(0, 0, 0)));
    // Column 5 covers page pixels 20 to 23, of which just pixel 20 is black, so one black pixel is
    // enough to blacken a reduced one. Column 7 covers 28 to 31 and stays white.
    EXPECT_EQ(PixelAt(view, {5, 60}), TColorRef(RGB(0, 0, 0)));
    EXPECT_EQ(PixelAt(view, {7, 60}), TColorRef(RGB(255, 255, 255)));
}

TEST(FaxViewer, CopyIsTheSelectionOrThePageClippedToIt) {
    TScratchDir dir;
    for (bool fine : {false, true}) {
        fax::TFaxData fax(MakeFax(dir, {300}, fine));
        fax::TFaxPageViewer view(nullptr, fax);
        // With no selection set, the whole page is copied at full size.
        fax::TMonoPicture pic = view.CopyPicture();
        EXPECT_EQ(pic.width, 1728);
        EXPECT_EQ(pic.height, fine ? 300 : 600);
        // Row 2 x 50 (normal: line 50) has a black run of 51 pixels.
        const int r = fine ? 50 : 100;
        // Byte 6 holds pixels 48 to 55 with the leftmost in the top bit, so 0x20 is pixel 50 and
        // 0x10 is pixel 51. A 0 bit is black here.
        EXPECT_EQ(pic.bits[size_t(r) * size_t(pic.stride) + 6] & 0x20, 0) << "pixel 50 black";
        EXPECT_NE(pic.bits[size_t(r) * size_t(pic.stride) + 6] & 0x10, 0) << "pixel 51 white";
        view.SetZoom(2);
        // Selections are in view pixels and the copy is in page pixels: at zoom 2 the 100 x 50
        // selection gives a picture of 200 x 100.
        view.SetSelection({10, 20, 110, 70});
        pic = view.CopyPicture();
        EXPECT_EQ(pic.width, 200);
        EXPECT_EQ(pic.height, 100);
        // A selection reaching past the page gives only what lies on it.
        view.SetSelection({800, 100, 1200, 5000});
        pic = view.CopyPicture();
        EXPECT_EQ(pic.width, 1728 - 1600);
        EXPECT_EQ(pic.height, (fine ? 300 : 600) - 200);
        EXPECT_TRUE(view.CopyToClipboard());
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(GetClipboardPixels(pixels, w, h));
        EXPECT_EQ(w, pic.width);
        EXPECT_EQ(h, pic.height);
        // The page is 864 view pixels wide at zoom 2, so this selection misses it altogether and
        // the copy is empty.
        view.SetSelection({1800, 10, 1900, 20});
        EXPECT_TRUE(view.CopyPicture().bits.empty());
    }
}

TEST(FaxViewer, FramePageCommandsAndThumbnails) {
    TScratchDir dir;
    const std::string path = MakeFax(dir, {200, 150, 120, 100, 90}, true);
    auto* frame = new fax::TFaxViewer(nullptr, path);
    frame->Attr.W = 700, frame->Attr.H = 700;
    ASSERT_TRUE(frame->Create());
    frame->Show(SW_SHOW);
    Settle();
    GrabToPng(*frame, ScreenshotPath("fax_viewer_page"));
    EXPECT_EQ(frame->GetCaption(), "Fax Viewer");
    EXPECT_EQ(frame->StatusText(), "Page 1 of 5");
    EXPECT_FALSE(Enabled(*frame, fax::kCmFaxPreviousPage));
    EXPECT_TRUE(Enabled(*frame, fax::kCmFaxNextPage));
    EXPECT_TRUE(Checked(*frame, fax::kCmFaxZoom100));
    frame->SendMessage(WM_COMMAND, fax::kCmFaxZoom50);
    EXPECT_EQ(frame->PageView().Zoom(), 2);
    EXPECT_TRUE(Checked(*frame, fax::kCmFaxZoom50));
    EXPECT_FALSE(Checked(*frame, fax::kCmFaxZoom100));
    // Six steps from the first of five pages: four of them move and the other two must do nothing.
    // Page() counts from 0, the status text from 1.
    for (int i = 0; i < 6; ++i)
        frame->SendMessage(WM_COMMAND, fax::kCmFaxNextPage);
    EXPECT_EQ(frame->PageView().Page(), 4);
    EXPECT_EQ(frame->StatusText(), "Page 5 of 5");
    EXPECT_FALSE(Enabled(*frame, fax::kCmFaxNextPage));
    EXPECT_TRUE(Enabled(*frame, fax::kCmFaxPreviousPage));
    frame->SendMessage(WM_COMMAND, fax::kCmFaxPreviousPage);
    EXPECT_EQ(frame->StatusText(), "Page 4 of 5");

    frame->SendMessage(WM_COMMAND, fax::kCmFaxViewPages);
    Settle();
    ASSERT_TRUE(frame->ShowingThumbnails());
    EXPECT_TRUE(Checked(*frame, fax::kCmFaxViewPages));
    // Copy and the zoom commands work on a single page, so they are greyed while the thumbnails
    // show.
    EXPECT_FALSE(Enabled(*frame, fax::kCmFaxCopy));
    EXPECT_FALSE(Enabled(*frame, fax::kCmFaxZoom25));
    GrabToPng(*frame, ScreenshotPath("fax_viewer_thumbnails"));
    fax::TFaxThumbnailViewer& thumbs = frame->Thumbnails();
    const int columns = thumbs.GetClientRect().Width() / 200;
    EXPECT_EQ(thumbs.Columns(), std::max(1, columns));
    // Rounds up, so a partly filled last row counts: with 3 columns, 5 pages take (5 + 2) / 3 = 2
    // rows.
    EXPECT_EQ(thumbs.Rows(), (5 + thumbs.Columns() - 1) / thumbs.Columns());
    // A thumbnail's row y is line y x lines / 256: line 0 is 1 black pixel, far below 172.
    const auto& t = thumbs.Thumbnail(0);
    ASSERT_EQ(t.size(), size_t(172 * 256));
    EXPECT_EQ(t[size_t(200) * 172 + 3], 0u) << "line 156 of 200 is 57 pixels black";
    EXPECT_EQ(t[size_t(200) * 172 + 100], 0xFFFFFFu);
    // After the last page nothing happens; on a page the page view shows it.
    thumbs.SendMessage(WM_LBUTTONDBLCLK, 0, At(thumbs.Columns() * 200 + 10, 5000 % 300));
    EXPECT_TRUE(frame->ShowingThumbnails());
    // x = 210 falls on the second page only if two columns fit; with one column it would lie
    // beside the first page.
    if (thumbs.Columns() >= 2) {
        thumbs.SendMessage(WM_LBUTTONDBLCLK, 0, At(210, 50));
        EXPECT_FALSE(frame->ShowingThumbnails());
        EXPECT_EQ(frame->PageView().Page(), 1);
        EXPECT_EQ(frame->StatusText(), "Page 2 of 5");
    }
    // The test owns the frame: the window is taken down first, then the object behind it is
    // deleted.
    frame->Destroy();
    delete frame;
    Settle();
}

TEST(FaxViewer, FaxesThatCannotBeShownAreRefused) {
    TScratchDir dir;
    const std::string empty = MakeFax(dir, {}, false);
    TBoxSeen seen;
    {
        fax::TFaxViewer frame(nullptr, empty);
        // Has to be set up before Create, which does not return while the box is open.
        WhenModal(ReadAndClose, &seen);
        EXPECT_FALSE(frame.Create());
    }
    EXPECT_EQ(seen.text, "No page data to view!");
    EXPECT_EQ(seen.caption, "Error");

    // Written under the same name as the empty fax, which is no longer needed by now.
    const std::string bad = MakeFax(dir, {10}, false);
    std::string bytes = faxtest::ReadAll(bad);
    bytes.resize(bytes.size() - 4); // the index runs past the end
    std::ofstream(bad, std::ios::binary) << bytes;
    // Emptied so that the text of the first box cannot satisfy the checks on the second.
    seen = {};
    {
        fax::TFaxViewer frame(nullptr, bad);
        WhenModal(ReadAndClose, &seen);
        EXPECT_FALSE(frame.Create());
    }
    EXPECT_FALSE(seen.text.empty());
    EXPECT_EQ(seen.caption, "Error");

    // The printout refuses it alike, before any printer is asked.
    TBoxSeen printed;
    // Opening a damaged fax does not stop here; the object keeps the error, and printing shows the
    // same words as the viewer.
    fax::TFaxData data(bad);
    WhenModal(ReadAndClose, &printed);
    EXPECT_FALSE(fax::PrintReceivedFax(nullptr, data, "ZevlinPro Fax"));
    EXPECT_EQ(printed.text, seen.text);
    EXPECT_EQ(printed.caption, "Error");
}

TEST(FaxViewer, PrintsEveryPageIntoAPdf) {
    TScratchDir dir;
    fax::TFaxData fax(MakeFax(dir, {400, 250}, false));
    const std::string pdf = dir.File("fax.pdf");
    TPrinter printer;
    // Set before printing, so that the pages go into the file.
    printer.SetOutputFile(pdf);
    fax::TFaxPrintout printout("ZevlinPro Fax", fax);
    ASSERT_TRUE(printer.Print(nullptr, printout, false));
    EXPECT_EQ(PdfPages(pdf), 2);
    // Each page is stretched to the printable area: the runs at the lines' starts reach
    // from its top to its bottom.
    for (int page : {1, 2}) {
        const std::string base = dir.File("page" + std::to_string(page));
        // Turns one page of the PDF into a small grey image at 40 dots an inch; -singlefile makes
        // the name just base.pgm, with no page number added.
        ASSERT_EQ(faxtest::Shell("pdftoppm -r 40 -gray -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " -singlefile '" + pdf + "' '" + base +
                                 "'"),
                  0);
        faxtest::TPnm image;
        ASSERT_TRUE(faxtest::ReadPnm(base + ".pgm", image));
        int first = -1, last = -1;
        // Looks for the first and last row with a dark pixel in the left quarter of the sheet. The
        // runs are at most 100 of 1728 pixels wide, so they lie well within it, and one dark pixel
        // settles a row.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width / 4; ++x)
                if ((image.pixels[size_t(y * image.width + x)] & 0xFF) < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        // In an image 440 rows high, ink must begin above row 44 and go on below row 396. A page
        // of 250 lines reaches that far only when it is stretched.
        EXPECT_LT(first, image.height / 10) << "page " << page;
        EXPECT_GT(last, image.height * 9 / 10) << "page " << page;
    }
}

TEST(FaxText, OneBitTextWithTabStopsAndFaces) {
    LOGFONT f{};
    f.lfHeight = 32;
    std::strcpy(f.lfFaceName, "Arial");
    EXPECT_EQ(MonoImageFace(f), "Liberation Sans");
    std::strcpy(f.lfFaceName, "Terminal");
    EXPECT_EQ(MonoImageFace(f), "DejaVu Sans Mono");
    // 255 is the OEM character set of the Windows font structure.
    f.lfCharSet = 255;
    std::strcpy(f.lfFaceName, "Courier");
    EXPECT_EQ(MonoImageFace(f), "DejaVu Sans Mono");

    fax::THostTextSurfaces surfaces;
    fax::TFaxFontSpec spec;
    spec.face = "Arial";
    spec.height = 32;
    spec.width = 16;
    auto s = surfaces.Create(spec);
    ASSERT_GT(s->Height(), 20);
    ASSERT_LE(s->Height(), 32);
    // The stops count from where the text starts, not from the page edge: drawn at 32, the letters
    // belong at 32, 232 and 432.
    const int stops[] = {0, 200, 400};
    s->Clear();
    s->DrawText(32, "I\tI\tI", stops);
    // Ink only in the three columns where the stops put the letters.
    std::vector<int> inkColumns;
    uint8_t row[fax::kT4RowBytes];
    // Collects the ink of all rows by column, so a letter counts wherever in the line's height it
    // has ink.
    std::vector<bool> ink(1728);
    for (int y = 0; y < s->Height(); ++y) {
        s->ReadRow(y, row);
        // The leftmost pixel is the top bit, and 1 is ink on a text surface, the reverse of a
        // decoded fax row.
        for (int x = 0; x < 1728; ++x)
            if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                ink[size_t(x)] = true;
    }
    for (int x = 0; x < 1728; ++x)
        if (ink[size_t(x)] && (x == 0 || !ink[size_t(x - 1)]))
            inkColumns.push_back(x);
    ASSERT_EQ(inkColumns.size(), 3u);
    // The few pixels of play allow for the blank space a font leaves beside its letters.
    EXPECT_NEAR(inkColumns[0], 32, 6);
    EXPECT_NEAR(inkColumns[1], 232, 6);
    EXPECT_NEAR(inkColumns[2], 432, 6);
    s->Clear();
    s->ReadRow(s->Height() / 2, row);
    // The buffer still held a row of the drawn text, so this also shows that ReadRow writes the
    // blank bytes too.
    EXPECT_EQ(std::count(row, row + fax::kT4RowBytes, 0), fax::kT4RowBytes);
}

TEST(FaxText, RasterizedDocumentDecodesWithG3topbm) {
    TScratchDir dir;
    // The test gives a value to TO alone, and it checks for ink and page counts, not for the words
    // that replace the names.
    std::ofstream(dir.File("cover.txt")) << "Cover for @TO@\tof @PAGES@ pages\n";
    // Mixes é in UTF-8, a CR LF line end and two bytes 0xC4, which are not valid UTF-8.
    std::ofstream(dir.File("doc.txt"), std::ios::binary) << "caf\xC3\xA9\r\nbox \xC4\xC4\n";
    fax::THostTextSurfaces surfaces;
    fax::TFaxFontSpec font;
    font.face = "Terminal";
    font.charSet = fax::kOemCharSet;
    fax::TFaxVariables vars;
    vars["TO"] = "Ann";
    fax::TFaxRasterizer r(dir.File("cover.txt"), dir.File("doc.txt"), dir.File("out.fax"), vars,
                          font, false, surfaces);
    faxtest::RunRasterizer(r);
    ASSERT_FALSE(r.Failed());
    const auto pages = faxtest::RasterPages(dir.File("out.fax"));
    // The cover and the document each start a page of their own, so two short texts make two
    // pages.
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before g3topbm reads it.
        std::ofstream(dir.File("p.g3"), std::ios::binary)
            .write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));
        // The option tells g3topbm that the first bit of each byte is the lowest one, which is how
        // the raster file packs its codes.
        ASSERT_EQ(faxtest::Shell("g3topbm -reversebits " + dir.File("p.g3") + " > " +
                                 dir.File("p.pbm") + " 2>/dev/null"),
                  0);
        faxtest::TPnm image;
        ASSERT_TRUE(faxtest::ReadPnm(dir.File("p.pbm"), image));
        EXPECT_EQ(image.width, 1728);
        // A page at normal resolution is filled up to 1056 lines, however little text it has.
        EXPECT_EQ(image.height, 1056);
        // Ink in the header band and in the first text line.
        EXPECT_NE(std::count(image.pixels.begin(), image.pixels.begin() + 1728 * 60, 0u), 0);
    }
}

} // namespace
