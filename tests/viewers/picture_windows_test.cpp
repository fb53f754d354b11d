// The picture viewer on Qt's offscreen platform: files opened and decoded in idle time as
// a slide show, zoom, the selection and Copy, the puzzle, and pictures fed by a transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include <QWidget>

#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window_scroll_bar.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewers/picture_fixtures.h"
#include "viewers/picture_download_window.h"

namespace {

// Idle time through the window tree, as the program gives it, until the viewer has
// nothing more to do.
void Idle(TWindow& frame) {
    for (long n = 0; n < 100000 && frame.IdleAction(n); ++n) {
    }
    Settle();
}

void Command(TFrameWindow& frame, UINT id) {
    frame.EvCommand(id, nullptr, 0);
    Settle();
}

// Menu items as the next idle update sets them.
bool Enabled(TFrameWindow& frame, UINT id) {
    frame.UpdateMenuItems();
    return MenuItemEnabled(frame, id);
}
bool Checked(TFrameWindow& frame, UINT id) {
    frame.UpdateMenuItems();
    return MenuItemChecked(frame, id);
}

LPARAM At(int x, int y) {
    return MAKELPARAM(uint16_t(x), uint16_t(y));
}

class PictureWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveImageMagick())
            GTEST_SKIP() << "ImageMagick (convert) is not installed";
    }
    void TearDown() override {
        if (frame_) {
            frame_->Destroy();
            delete frame_;
        }
    }
    std::string Make(const std::string& name, const std::string& args,
                     const std::string& format = "") {
        return MakePicture(dir_.Path(), name, args, format);
    }
    TPictureDownloadWindow& Viewer(const char* downloadName = nullptr) {
        frame_ = new TPictureDownloadWindow(nullptr, nullptr, downloadName);
        if (!downloadName) {
            EXPECT_TRUE(frame_->Create());
            frame_->Show(SW_SHOWNORMAL);
            Settle();
        }
        return *frame_;
    }
    TScratchDir dir_;
    TManualClock clock_{0, 1000};
    TPictureDownloadWindow* frame_ = nullptr;
};

TEST_F(PictureWindows, OpensAFileAndShowsItsPixels) {
    const std::string path = Make("Plasma.gif", "-seed 5 -size 60x40 plasma:fractal -colors 16");
    TPictureDownloadWindow& v = Viewer();
    EXPECT_EQ(v.GetCaption(), "GIF Viewer");
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    ASSERT_TRUE(c.HasPicture());
    const std::vector<TRgbPixel> ref = ImageMagickPixels(path, 60, 40);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(std::vector<TRgbPixel>(c.Canvas().Data(), c.Canvas().Data() + 60 * 40), ref);
    EXPECT_EQ(v.GetCaption(), "PLASMA.GIF (60x40x16)");
    // The frame took the picture's size, and the window shows the picture's pixels.
    EXPECT_EQ(c.GetClientRect().Width(), 60);
    EXPECT_EQ(c.GetClientRect().Height(), 40);
    for (TPoint p : {TPoint{0, 0}, TPoint{59, 39}, TPoint{31, 17}})
        EXPECT_EQ(PixelAt(c, p), TColorRef(RGB(ref[size_t(p.y * 60 + p.x)] >> 16,
                                               ref[size_t(p.y * 60 + p.x)] >> 8 & 255,
                                               ref[size_t(p.y * 60 + p.x)] & 255)));
    EXPECT_TRUE(Enabled(v, 24323)); // Copy, with a picture
    // The frame grows no larger than the picture; zoomed, up to the screen.
    const TRect r = v.GetWindowRect();
    v.MoveWindow(r.left, r.top, 900, 700);
    Settle();
    EXPECT_EQ(c.GetClientRect().Width(), 60);
    EXPECT_EQ(c.GetClientRect().Height(), 40);
    Command(v, 202);
    v.MoveWindow(r.left, r.top, 300, 250);
    Settle();
    EXPECT_GT(c.GetClientRect().Width(), 60);
}

TEST_F(PictureWindows, ZoomStepsThroughItsFactorsAboutTheClick) {
    const std::string path = Make("z.gif", "-seed 5 -size 320x200 plasma:fractal -colors 256");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    ASSERT_EQ(c.Canvas().PaletteCount(), 256);
    EXPECT_FALSE(Checked(v, 202));
    Command(v, 202);
    EXPECT_TRUE(c.ZoomMode());
    EXPECT_TRUE(Checked(v, 202));
    // The whole picture fits: no bars. At 200 % it does not: both, with room to scroll.
    EXPECT_FALSE(c.HorizontalBar()->IsWindowVisible());
    EXPECT_FALSE(c.VerticalBar()->IsWindowVisible());
    c.SendMessage(WM_LBUTTONDOWN, 0, At(10, 10));
    EXPECT_EQ(c.ZoomFactor(), 2);
    EXPECT_EQ(v.GetCaption(), "Z.GIF (320x200x256 - 200%)");
    EXPECT_TRUE(c.HorizontalBar()->IsWindowVisible());
    EXPECT_TRUE(c.VerticalBar()->IsWindowVisible());
    EXPECT_GT(c.RangeMax().x, 0);
    EXPECT_GT(c.RangeMax().y, 0);
    EXPECT_EQ(c.HorizontalBar()->GetWindowRect().Width(),
              c.GetClientRect().Width() - TWindowScrollBar::Thickness());
    for (double f : {3, 4, 6, 8, 16, 16}) {
        c.SendMessage(WM_LBUTTONDOWN, 0, At(10, 10));
        EXPECT_EQ(c.ZoomFactor(), f);
    }
    for (int i = 0; i < 6; ++i)
        c.SendMessage(WM_RBUTTONDOWN, 0, At(10, 10));
    EXPECT_EQ(c.ZoomFactor(), 1);
    for (double f : {0.5, 0.25, 0.125, 0.05, 0.05}) {
        c.SendMessage(WM_RBUTTONDOWN, 0, At(10, 10));
        EXPECT_EQ(c.ZoomFactor(), f);
    }
    Command(v, 202); // off: factor 1 at the origin
    EXPECT_FALSE(c.ZoomMode());
    EXPECT_EQ(c.ZoomFactor(), 1);
    EXPECT_EQ(c.Position(), (TPoint{0, 0}));
    EXPECT_EQ(v.GetCaption(), "Z.GIF (320x200x256)");
    EXPECT_FALSE(c.HorizontalBar()->IsWindowVisible());
}

// A two-colour picture made smaller keeps its thin dark lines (black on white).
TEST_F(PictureWindows, TwoColourPictureZoomedOutKeepsItsLines) {
    std::string draw;
    for (int x = 25; x < 200; x += 25)
        draw += " -draw 'line " + std::to_string(x) + ",0 " + std::to_string(x) + ",99'";
    const std::string path =
        Make("lines.bmp", "-size 200x100 xc:white -fill black" + draw + " -monochrome", "BMP3:");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    ASSERT_EQ(c.Canvas().PaletteCount(), 2);
    Command(v, 202);
    for (int i = 0; i < 3; ++i)
        c.SendMessage(WM_RBUTTONDOWN, 0, At(1, 1));
    ASSERT_EQ(c.ZoomFactor(), 0.125);
    Settle();
    for (int x = 25; x < 200; x += 25)
        EXPECT_EQ(PixelAt(c, {x * 25 / 200, 5}), TColorRef(RGB(0, 0, 0))) << x;
    EXPECT_EQ(PixelAt(c, {1, 5}), TColorRef(RGB(255, 255, 255)));
    EXPECT_EQ(PixelAt(c, {24, 5}), TColorRef(RGB(255, 255, 255)));
    EXPECT_EQ(PixelAt(c, {30, 5}), TColorRef(RGB(0, 0, 0))); // right of the picture: black
}

// Full screen: the picture's window covers the screen; a key gives the frame its place back.
TEST_F(PictureWindows, FullScreenCoversTheScreenUntilAKey) {
    const std::string path = Make("full.gif", "-size 64x48 xc:navy");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    const TRect before = v.GetWindowRect();
    Command(v, 201);
    EXPECT_TRUE(c.IsFullScreen());
    // The picture's window starts at the screen's corner: the menu and the bars are put away.
    const TRect covers = c.GetWindowRect();
    EXPECT_EQ(covers.left, 0);
    EXPECT_EQ(covers.top, 0);
    EXPECT_GE(covers.Width(), GetSystemMetricsScreenWidth());
    EXPECT_GE(covers.Height(), GetSystemMetricsScreenHeight());
    PressVirtualKey(c, VK_F2); // any key ends it; F2 starts no puzzle here
    Settle();
    EXPECT_FALSE(c.IsFullScreen());
    EXPECT_FALSE(c.PuzzleShown());
    EXPECT_EQ(v.GetWindowRect(), before);
}

// Files of the multiple-selection text one after the other, each 2 seconds after the one
// before has been read; the slide show ends on the last.
TEST_F(PictureWindows, SlideShowGoesThroughTheListInOrder) {
    Make("a.gif", "-size 8x6 xc:red");
    Make("b.bmp", "-size 5x4 xc:blue -type palette", "BMP3:");
    Make("c.gif", "-size 7x3 xc:lime");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(dir_.Path() + " a.gif b.bmp c.gif");
    TPictureDownloadClient& c = v.Client();
    ASSERT_EQ(c.Files().size(), 3u);
    Idle(v);
    EXPECT_EQ(c.Index(), 0);
    EXPECT_EQ(c.Canvas().Pixel(0, 0), 0xFF0000u);
    EXPECT_FALSE(Enabled(v, 400)); // no previous on the first
    EXPECT_TRUE(Enabled(v, 300));
    EXPECT_FALSE(Checked(v, 500)); // the show runs

    clock_.AdvanceMs(1999);
    Idle(v);
    EXPECT_EQ(c.Index(), 0);
    clock_.AdvanceMs(1);
    Idle(v);
    EXPECT_EQ(c.Index(), 1);
    EXPECT_EQ(c.Canvas().Width(), 5);
    EXPECT_EQ(c.Canvas().Pixel(4, 3), 0x0000FFu);
    clock_.AdvanceMs(2000);
    Idle(v);
    EXPECT_EQ(c.Index(), 2);
    EXPECT_EQ(c.Canvas().Pixel(6, 2), 0x00FF00u);
    EXPECT_FALSE(c.SlideShow()); // ended on the last
    EXPECT_TRUE(Checked(v, 500));
    EXPECT_FALSE(Enabled(v, 300)); // no next on the last
    EXPECT_TRUE(Enabled(v, 400));

    Command(v, 400);
    Idle(v);
    EXPECT_EQ(c.Index(), 1);
    EXPECT_EQ(v.GetCaption(), "B.BMP (5x4x2)");
}

// A viewer of the main frame decodes in the frame's idle time, as a top-level window of
// its own, and has the keyboard.
TEST_F(PictureWindows, ViewerOfAFrameDecodesInTheFramesIdleTime) {
    const std::string path = Make("owned.gif", "-size 12x9 xc:orange");
    TFrameWindow owner(nullptr, "owner");
    ASSERT_TRUE(owner.Create());
    TPictureDownloadWindow* v = OpenPictureViewer(&owner, dir_.Path() + "/*.GIF");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsCreated());
    EXPECT_TRUE(v->HostWidget()->isWindow());
    Idle(owner);
    EXPECT_EQ(v->Client().Canvas().Width(), 12);
    EXPECT_EQ(v->Client().Canvas().Pixel(11, 8), 0xFFA500u);
    // The keys go to the picture at once: F2 starts the puzzle.
    EXPECT_TRUE(v->Client().HasFocus());
    PressVirtualKey(*v, VK_F2);
    EXPECT_TRUE(v->Client().PuzzleShown());
    owner.Destroy();
}

// Dropped files and the Open dialog's choice are paths as they are.
TEST_F(PictureWindows, DroppedPathsKeepTheirBlanks) {
    const std::string a = Make("my picture.gif", "-size 4x4 xc:red");
    const std::string b = Make("other one.bmp", "-size 3x3 xc:blue -type palette", "BMP3:");
    TPictureDownloadWindow& v = Viewer();
    v.Client().DropFiles({a, b});
    EXPECT_EQ(v.Client().Files(), (std::vector<std::string>{a, b}));
    Idle(v);
    EXPECT_EQ(v.Client().Canvas().Pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(v.GetCaption(), "MY PICTURE.GIF (4x4x2)");
}

TEST_F(PictureWindows, SelectionIsCopiedElseTheWholePicture) {
    const std::string path = Make("s.gif", "-seed 2 -size 50x30 plasma:fractal -colors 32");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    // A click that moves 4 pixels or less leaves no selection: the whole picture.
    c.SendMessage(WM_LBUTTONDOWN, 1, At(10, 10));
    c.SendMessage(WM_MOUSEMOVE, 1, At(13, 12));
    c.SendMessage(WM_LBUTTONUP, 0, At(13, 12));
    EXPECT_FALSE(c.SelectionShown());
    Command(v, 24323);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(GetClipboardPixels(pixels, w, h));
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(pixels, std::vector<uint32_t>(c.Canvas().Data(), c.Canvas().Data() + 50 * 30));

    // A drag from right to left, past the picture's edge, selects the normalised rectangle.
    c.SendMessage(WM_LBUTTONDOWN, 1, At(40, 5));
    c.SendMessage(WM_MOUSEMOVE, 1, At(20, 25));
    c.SendMessage(WM_MOUSEMOVE, 1, At(12, 80));
    c.SendMessage(WM_LBUTTONUP, 0, At(12, 80));
    ASSERT_TRUE(c.SelectionShown());
    EXPECT_EQ(c.Selection(), (TRect{12, 5, 40, 30}));
    Command(v, 24323);
    ASSERT_TRUE(GetClipboardPixels(pixels, w, h));
    ASSERT_EQ(w, 28);
    ASSERT_EQ(h, 25);
    EXPECT_EQ(pixels[0], c.Canvas().Pixel(12, 5));
    EXPECT_EQ(pixels.back(), c.Canvas().Pixel(39, 29));
}

struct TBoxSeen {
    std::string text, caption;
};
void ReadAndClose(void* data) {
    auto* seen = static_cast<TBoxSeen*>(data);
    HWND box = ActiveModalDialog();
    if (!box)
        return;
    seen->text = GetWindowText(GetDlgItem(box, 100));
    seen->caption = GetWindowText(box);
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST_F(PictureWindows, PuzzleMovesAndSolvedState) {
    const std::string path = Make("p.gif", "-seed 3 -size 80x60 plasma:fractal -colors 64");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    TPictureDownloadClient& c = v.Client();
    // A shuffle whose every try is row 0, column 3: one move, the empty cell to the top.
    int n = 0;
    c.SetPuzzleRandom([&n] { return n++ % 2 ? 32767 : 0; });
    PressVirtualKey(c, VK_F2);
    ASSERT_TRUE(c.PuzzleShown());
    EXPECT_EQ(c.Puzzle().EmptyColumn(), 3);
    EXPECT_EQ(c.Puzzle().EmptyRow(), 0);
    EXPECT_EQ(c.Puzzle().Tile(3, 3), 11);
    // The cell of tile 15 draws black, the others their tile.
    EXPECT_EQ(PixelAt(c, {70, 5}), TColorRef(RGB(0, 0, 0)));
    const TRgbPixel tile11 = c.Canvas().Pixel(62, 32);
    EXPECT_EQ(PixelAt(c, {62, 47}), TColorRef(RGB(tile11 >> 16, tile11 >> 8 & 255, tile11 & 255)));

    c.SendMessage(WM_LBUTTONDOWN, 0, At(5, 50)); // neither the empty row nor column
    c.SendMessage(WM_LBUTTONUP, 0, At(5, 50));
    EXPECT_EQ(c.Puzzle().EmptyRow(), 0);
    EXPECT_EQ(c.Puzzle().EmptyColumn(), 3);

    TBoxSeen seen;
    WhenModal(ReadAndClose, &seen);
    c.SendMessage(WM_LBUTTONDOWN, 0, At(70, 55)); // slides the column back: solved
    c.SendMessage(WM_LBUTTONUP, 0, At(70, 55));
    Settle();
    EXPECT_TRUE(c.Puzzle().Solved());
    EXPECT_FALSE(c.PuzzleShown());
    EXPECT_EQ(seen.text, "Congratulations, you solved the puzzle!");
    EXPECT_EQ(seen.caption, "Puzzle");
}

struct TTwoBoxes {
    TBoxSeen question, info;
};
void YesThenRead(void* data) {
    auto* boxes = static_cast<TTwoBoxes*>(data);
    HWND box = ActiveModalDialog();
    if (!box)
        return;
    boxes->question.text = GetWindowText(GetDlgItem(box, 100));
    boxes->question.caption = GetWindowText(box);
    WhenModal(ReadAndClose, &boxes->info);
    SendMessage(box, WM_COMMAND, IDYES, MakeCommandLParam(nullptr, 0));
}

TEST_F(PictureWindows, DeletingTheOnlyFileClosesTheViewer) {
    const std::string path = Make("only.gif", "-size 5x5 xc:red");
    TPictureDownloadWindow& v = Viewer();
    v.OpenPictureFiles(path);
    Idle(v);
    ASSERT_TRUE(Enabled(v, 109));
    TTwoBoxes boxes;
    WhenModal(YesThenRead, &boxes);
    Command(v, 109);
    EXPECT_EQ(boxes.question.text, "Delete file " + path + "?");
    EXPECT_EQ(boxes.question.caption, "Question");
    EXPECT_EQ(boxes.info.text, "No more files to view.");
    EXPECT_EQ(boxes.info.caption, "Info");
    EXPECT_FALSE(hostfs::FileExists(path));
    EXPECT_FALSE(v.IsCreated());
}

// A viewer that a test feeds as a transfer would.
class TFedViewer : public TPictureDownloadWindow {
public:
    explicit TFedViewer(const char* name) : TPictureDownloadWindow(nullptr, name, name) {}
    int detached = 0;

protected:
    void DetachFeeder() override { ++detached; }
};

TEST_F(PictureWindows, DownloadIsDrawnInAnyBlocksAndAnyExtension) {
    const std::string gif = Make("d.gif", "-seed 4 -size 70x50 plasma:fractal -colors 100");
    const std::vector<uint8_t> bytes = ReadBytes(gif);
    TCanvasOutput whole;
    MakePictureDecoder("x.gif", whole)->Write(bytes.data(), bytes.size());

    // Named .PCX: read as GIF; fed in blocks of random sizes, it is the same picture.
    auto* v = new TFedViewer("X.PCX");
    EXPECT_FALSE(v->IsCreated());
    std::mt19937 random(9);
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min<size_t>(bytes.size() - at, 1 + random() % 900);
        v->FeedPictureData(bytes.data() + at, n);
        at += n;
    }
    EXPECT_TRUE(v->IsCreated()); // made by the first block
    EXPECT_TRUE(v->IsWindowVisible());
    EXPECT_FALSE(v->GetHandle() == nullptr);
    EXPECT_EQ(v->MenuItem(24332), nullptr); // no Open while a picture is received
    Settle();
    EXPECT_EQ(
        std::vector<TRgbPixel>(v->Client().Canvas().Data(), v->Client().Canvas().Data() + 70 * 50),
        whole.Pixels());
    EXPECT_EQ(v->detached, 0);
    EXPECT_FALSE(Enabled(*v, 109)); // nothing to delete while it arrives
    v->EndPictureData();
    EXPECT_TRUE(Enabled(*v, 109));
    EXPECT_TRUE(v->IsCreated());
    v->Destroy();
    delete v;
}

// Closed by the user while the picture arrives: the next blocks do not bring it back.
TEST_F(PictureWindows, ViewerClosedDuringItsDownloadStaysClosed) {
    const std::vector<uint8_t> gif = ReadBytes(Make("c.gif", "-size 30x20 xc:red"));
    auto* v = new TFedViewer("c.gif");
    v->FeedPictureData(gif.data(), 20);
    ASSERT_TRUE(v->IsCreated());
    v->CloseWindow();
    EXPECT_FALSE(v->IsCreated());
    v->FeedPictureData(gif.data() + 20, gif.size() - 20);
    Settle();
    EXPECT_FALSE(v->IsCreated());
    delete v;
}

// A list given before the viewer's window is made starts on its first file, once.
TEST_F(PictureWindows, ListGivenBeforeTheWindowStartsOnItsFirstFile) {
    Make("one.gif", "-size 6x4 xc:red");
    Make("two.gif", "-size 6x4 xc:blue");
    frame_ = new TPictureDownloadWindow(nullptr, nullptr, nullptr);
    frame_->OpenPictureFiles(dir_.Path() + " one.gif two.gif");
    ASSERT_TRUE(frame_->Create());
    Idle(*frame_);
    EXPECT_EQ(frame_->Client().Index(), 0);
    EXPECT_EQ(frame_->Client().Canvas().Pixel(0, 0), 0xFF0000u);
}

TEST_F(PictureWindows, FinishedBmpDownloadKeepsItsViewer) {
    std::vector<uint8_t> bmp =
        ReadBytes(Make("f.bmp", "-seed 4 -size 9x7 plasma: -colors 16 -compress none", "BMP3:"));
    bmp.insert(bmp.end(), 300, 0xAB); // what follows the last row
    auto* v = new TFedViewer("f.bmp");
    v->FeedPictureData(bmp.data(), bmp.size() - 300);
    v->FeedPictureData(bmp.data() + bmp.size() - 300, 300);
    Settle();
    EXPECT_TRUE(v->IsCreated());
    EXPECT_EQ(v->detached, 0);
    EXPECT_EQ(v->Client().Canvas().Width(), 9);
    v->Destroy();
    delete v;
}

// A refused picture: the feeder is let go at once and the viewer closes once the feeding
// call has returned; the feeder may go on calling, nothing happens.
TEST_F(PictureWindows, RefusedDownloadClosesTheViewerButNotTheFeeder) {
    auto* v = new TFedViewer("not.gif");
    const std::string junk = "GIF89a but not really a picture at all";
    v->FeedPictureData(reinterpret_cast<const uint8_t*>("GIF8"), 4);
    EXPECT_EQ(v->detached, 0);
    v->FeedPictureData(reinterpret_cast<const uint8_t*>(junk.data() + 4), junk.size() - 4);
    EXPECT_EQ(v->detached, 1);
    EXPECT_TRUE(v->IsCreated()); // still there for the caller
    v->FeedPictureData(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
    EXPECT_EQ(v->detached, 1);
    Settle();
    EXPECT_FALSE(v->IsCreated());
    v->FeedPictureData(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
    EXPECT_FALSE(v->IsCreated()); // not made again
    delete v;
}

// The bounding box of the pixels of one colour on a page rendered by poppler.
struct TInk {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pageW = 0, pageH = 0;
};
TInk RenderedInk(const std::string& pdf, const std::string& folder, TRgbPixel color) {
    TInk ink;
    const std::string base = folder + "/page";
    if (std::system(("pdftoppm -r 30 -singlefile '" + pdf + "' '" + base + "'").c_str()) != 0)
        return ink;
    const std::vector<uint8_t> ppm = ReadBytes(base + ".ppm");
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &w, &h, &max,
                    &used) != 3)
        return ink;
    ink.pageW = w;
    ink.pageH = h;
    const uint8_t* px = ppm.data() + used + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = px + 3 * (size_t(y) * w + x);
            const bool near = std::abs(p[0] - int(color >> 16)) < 40 &&
                              std::abs(p[1] - int(color >> 8 & 255)) < 40 &&
                              std::abs(p[2] - int(color & 255)) < 40;
            if (near) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    return ink;
}

// Printed into a PDF and read back by poppler: a wide picture is as wide as the page, a
// tall one as high as it, each in its own proportions.
TEST_F(PictureWindows, PicturesPrintWithinThePageAspectKept) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils (pdftoppm) is not installed";
    struct TCase {
        int w, h;
        TRgbPixel color;
    } cases[] = {{80, 40, 0xFF0000}, {20, 90, 0x0000FF}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.w);
        TPictureCanvas picture;
        ASSERT_TRUE(picture.Begin(c.w, c.h, 0));
        const TPaletteEntry e{uint8_t(c.color >> 16), uint8_t(c.color >> 8), uint8_t(c.color), 0};
        picture.SetPalette(&e, 1);
        const std::string pdf = dir_.File("picture " + std::to_string(c.w) + ".pdf");
        TPrinter printer;
        printer.SetOutputFile(pdf);
        TBitmapPrintout printout("picture", picture);
        ASSERT_TRUE(printer.Print(nullptr, printout, false));
        const TInk ink = RenderedInk(pdf, dir_.Path(), c.color);
        ASSERT_GT(ink.right, 0);
        const double ratio = double(ink.right - ink.left) / (ink.bottom - ink.top);
        EXPECT_NEAR(ratio, double(c.w) / c.h, 0.08);
        EXPECT_LT(ink.bottom, ink.pageH); // within the page
        EXPECT_LT(ink.right, ink.pageW);
        if (c.w > c.h)
            EXPECT_GT(ink.right - ink.left, ink.pageW * 3 / 4); // the page's width
        else
            EXPECT_GT(ink.bottom - ink.top, ink.pageH * 3 / 4); // the page's height
    }
    EXPECT_EQ(TBitmapPrintout::PlaceOnPage({1000, 1400}, 320, 200), (TRect{0, 0, 1000, 625}));
    EXPECT_EQ(TBitmapPrintout::PlaceOnPage({1000, 1400}, 100, 400), (TRect{0, 0, 350, 1400}));
}

} // namespace
