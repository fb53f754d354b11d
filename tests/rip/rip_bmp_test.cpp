// The picture as a BMP file, read back by netpbm's bmptopnm, the screen trap's dialogs and
// errors, and the picture on the clipboard.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>

#include "platform/sys/host_files.h"
#include "platform/ui/clipboard.h"
#include "rip/rip_bmp.h"
#include "rip/ui/rip_trap_dialogs.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

using namespace rip;

namespace {

// A picture with every kind of index: the 16 palette colours recoloured, the text
// layer's colours, shapes over a pattern.
TRipCanvas SamplePicture() {
    TRipCanvas c;
    // Covers the whole 640 by 350 picture with a pattern first, so the shapes drawn later have
    // something behind them.
    c.FillRect({0, 0, 639, 349}, TRipBrush{4, 9, {}});
    // Thirty-two bars of 20 pixels fill the width exactly, and bar i has colour index i. Indices
    // 16 and up are the text layer's.
    for (int i = 0; i < 32; ++i)
        c.FillRect({i * 20, 300, i * 20 + 19, 349}, TRipBrush{1, uint8_t(i), {}});
    c.SetPen({14, 2, 2});
    c.SetBrush({8, 12, {}});
    c.Pie({100, 20, 400, 280}, {400, 150}, {100, 20});
    // Changed after the drawing on purpose: the pixels keep their index, so what was drawn in 3
    // must show the new colour.
    c.SetPaletteEntry(3, 44);
    c.SetPaletteEntry(6, 6);
    return c;
}

// netpbm's reading of a BMP file as 0xRRGGBB pixels; empty when it fails.
std::vector<uint32_t> ReadWithBmptopnm(const std::string& path, int& width, int& height) {
    std::vector<uint32_t> pixels;
    std::FILE* p = popen(("bmptopnm '" + path + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return pixels;
    std::string data;
    char buf[65536];
    size_t n;
    // The picture data is binary and may hold zero bytes, so it is appended by count and not as a
    // C string.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        data.append(buf, n);
    pclose(p);
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like blanks.
    in.get();
    if (magic != "P6" || maxval != 255)
        return pixels;
    const size_t start = size_t(in.tellg());
    // Short output yields an empty result instead of a read past the end of the data.
    if (data.size() < start + size_t(width) * size_t(height) * 3)
        return pixels;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const auto* rgb = reinterpret_cast<const uint8_t*>(&data[start + i * 3]);
        pixels.push_back(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
    }
    return pixels;
}

TEST(RipBmp, NetpbmReadsThePictureThroughItsPalette) {
    TScratchDir scratch;
    const TRipCanvas picture = SamplePicture();
    const std::string path = scratch.File("trap.bmp");
    ASSERT_TRUE(WriteRipPictureBmp(picture, path));
    int width = 0, height = 0;
    const std::vector<uint32_t> read = ReadWithBmptopnm(path, width, height);
    ASSERT_EQ(width, kPictureWidth);
    ASSERT_EQ(height, kPictureHeight);
    const std::vector<uint32_t> shown = RipPictureRgb(picture);
    ASSERT_EQ(read.size(), shown.size());
    // Compared as a bool so that a failure does not print both pictures pixel by pixel.
    EXPECT_TRUE(read == shown);
    // The recoloured entries show their new colours, the text colours their own.
    EXPECT_EQ(shown[size_t(310) * 640 + 3 * 20], 0xC00040u); // EGA 44
    // Row 310 crosses the bars, and bar 6 starts at column 120. The strong bits of an EGA colour
    // give 0x80 and the weak ones 0x40: 6 is strong red and green, 0x808000, and 44 is both reds
    // and weak blue, 0xC00040.
    EXPECT_EQ(shown[size_t(310) * 640 + 6 * 20], 0x808000u);
    EXPECT_EQ(shown[size_t(310) * 640 + 22 * 20], 0x008080u); // the text layer's cyan
}

class TFakeTrapHost : public TRipTrapHost {
public:
    std::vector<std::string> offered, answers, errors;
    // The offered name is noted before it is replaced. When the answers run out the dialog counts
    // as cancelled.
    bool AskTrapFile(std::string& name) override {
        offered.push_back(name);
        if (answers.empty())
            return false;
        name = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    void ShowTrapError(const std::string& text) override { errors.push_back(text); }
};

TEST(RipBmp, TrapAsksAgainAfterAFailureAndReportsAGivenNameOnce) {
    TScratchDir scratch;
    const TRipCanvas picture = SamplePicture();
    const std::string bad = scratch.File("missing/trap.bmp"), good = scratch.File("trap.bmp");

    TFakeTrapHost host;
    host.answers = {bad, good};
    EXPECT_TRUE(TrapRipScreen(picture, nullptr, scratch.File("screen.trp"), host));
    // The first offer is the suggested file with its ending changed from trp to bmp. After the
    // failure the rejected name is offered again for correction.
    EXPECT_EQ(host.offered, (std::vector<std::string>{scratch.File("screen.bmp"), bad}));
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error creating file " + bad + "."});
    std::string bytes;
    ASSERT_TRUE(hostfs::ReadWholeFile(good, bytes));
    EXPECT_EQ(bytes, RipPictureBmp(picture));

    TFakeTrapHost cancel;
    // An empty name is treated like none: the user is asked, and cancelling is not an error.
    EXPECT_FALSE(TrapRipScreen(picture, "", scratch.File("screen.trp"), cancel));
    EXPECT_EQ(cancel.offered.size(), 1u);
    EXPECT_TRUE(cancel.errors.empty());

    TFakeTrapHost given;
    // A name given by the caller is tried once. The failure is reported, but nobody is asked for
    // another name.
    EXPECT_FALSE(TrapRipScreen(picture, bad.c_str(), "", given));
    EXPECT_TRUE(given.offered.empty());
    EXPECT_EQ(given.errors.size(), 1u);
    EXPECT_FALSE(hostfs::FileExists(bad));
}

// Answers the dialogs in turn, as many as expected: a file dialog with the next name
// (cancelled when there is none), a message box with OK; records what each showed.
struct TDialogAnswers {
    std::vector<std::string> files, seen;
    // How many dialogs are still to come, counting the one about to be answered.
    int expected = 0;
};
TDialogAnswers gDialogs;

void AnswerDialog(void*) {
    // Arranged before this dialog is answered, because accepting it can bring up the next one at
    // once. With 3 expected, two further answers are arranged and the third dialog arranges none.
    if (--gDialogs.expected > 0)
        WhenModal(AnswerDialog, nullptr);
    QWidget* modal = QApplication::activeModalWidget();
    // A file dialog is a Qt widget and is answered through Qt. Other modal windows are handled
    // below by handle and control number.
    if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
        const QStringList offered = chooser->selectedFiles();
        gDialogs.seen.push_back(chooser->windowTitle().toStdString() + " | " +
                                chooser->selectedNameFilter().toStdString() + " | " +
                                (offered.empty() ? "" : offered.front().toStdString()));
        if (gDialogs.files.empty()) {
            chooser->reject();
            return;
        }
        const std::string name = gDialogs.files.front();
        gDialogs.files.erase(gDialogs.files.begin());
        chooser->selectFile(QString::fromStdString(name));
        // QFileDialog declares accept protected while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(chooser)->accept();
        return;
    }
    HWND box = ActiveModalDialog();
    gDialogs.seen.push_back(GetWindowText(box) + " | " + GetWindowText(GetDlgItem(box, 100)));
    SendMessage(box, WM_COMMAND, WPARAM(IDOK), MakeCommandLParam(nullptr, 0));
}

TEST(RipBmp, TrapThroughTheSaveDialogAndTheErrorBox) {
    TScratchDir scratch;
    const TRipCanvas picture = SamplePicture();
    const std::string bad = scratch.File("missing/a.bmp"), good = scratch.File("b.bmp");
    // Three dialogs: a chooser given the bad name, the error box, and the chooser again, given the
    // good name.
    gDialogs = {{bad, good}, {}, 3};
    WhenModal(AnswerDialog, nullptr);
    TRipTrapDialogs dialogs(nullptr);
    EXPECT_TRUE(TrapRipScreen(picture, nullptr, scratch.File("screen.trp"), dialogs));
    const std::string title = "Trap Graphics Screen | BMP files (*.bmp) | ";
    // The entries are indexed next, so a wrong count must stop the test here.
    ASSERT_EQ(gDialogs.seen.size(), 3u);
    EXPECT_EQ(gDialogs.seen[0], title + scratch.File("screen.bmp"));
    EXPECT_EQ(gDialogs.seen[1], "Error | Error creating file " + bad + ".");
    // Only the title and filter are compared, since the name offered this time lies in a folder
    // that does not exist.
    EXPECT_EQ(gDialogs.seen[2].substr(0, title.size()), title);
    EXPECT_TRUE(hostfs::FileExists(good));
    Settle();
}

TEST(RipBmp, ClipboardHoldsThePictureAsShown) {
    const TRipCanvas picture = SamplePicture();
    const auto table = picture.ColourTable();
    // The clipboard is given indices and a colour table, so reading it back as RGB checks that the
    // recoloured entries were used.
    ASSERT_TRUE(SetClipboardIndexedPixels(picture.Pixels().data(), kPictureWidth, kPictureHeight,
                                          table.data(), int(table.size())));
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(GetClipboardPixels(pixels, width, height));
    EXPECT_EQ(width, kPictureWidth);
    EXPECT_EQ(height, kPictureHeight);
    EXPECT_TRUE(pixels == RipPictureRgb(picture));
    // A picture without width is refused.
    EXPECT_FALSE(SetClipboardIndexedPixels(picture.Pixels().data(), 0, 1, table.data(), 32));
}

} // namespace
