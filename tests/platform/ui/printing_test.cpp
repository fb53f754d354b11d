// Printing into a PDF file, read back with pdftotext; the abort box; a cancelled dialog.
#include "platform/ui/printing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

class TTestPage : public TPrintout {
public:
    explicit TTestPage(int pages) : TPrintout("Phonebook list"), pages_(pages) {}
    bool HasPage(int n) override { return n <= pages_; }
    void PrintPage(int page, TRect&, unsigned) override {
        TFontSpec spec;
        spec.pointSize = 14;
        TFont font(spec);
        DC->SelectFont(font);
        DC->SetBkMode(TRANSPARENT);
        const int dpi = DC->GetDeviceCaps(TPrintDC::LOGPIXELSY);
        DC->TextOut(dpi, dpi, "ZevlinPro test page " + std::to_string(page));
        ++printed;
    }
    int printed = 0;

private:
    int pages_;
};

// The printer with the abort box of the program's template 173; it remembers what the box
// showed.
class TBoxPrinter : public TPrinter {
public:
    TWindow* CreateAbortWindow(TWindow* parent, TPrintout& printout) override {
        auto* box = new TPrinterAbortDlg(parent, 173, printout.GetTitle(), GetDeviceName(),
                                         GetOutputPort());
        if (!box->Create()) {
            delete box;
            return nullptr;
        }
        for (int id = 101; id <= 103; ++id)
            lines[size_t(id - 101)] = box->GetDlgItemText(id);
        Settle();
        GrabToPng(*box, ScreenshotPath("print_abort_box"));
        return box;
    }
    std::array<std::string, 3> lines;
};

std::string PdfText(const std::string& pdf) {
    std::string out;
    const std::string cmd = "pdftotext '" + pdf + "' - 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

void CancelDialog(void*) {
    PostMessage(ActiveModalDialog(), WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}

} // namespace

TEST(Printing, TestPagesPrintIntoAPdfFileWhoseTextReadsBack) {
    TScratchDir dir;
    const std::string pdf = dir.File("test page.pdf");
    TBoxPrinter printer;
    printer.SetOutputFile(pdf);
    TTestPage page(2);
    ASSERT_TRUE(printer.Print(nullptr, page, false));
    EXPECT_EQ(page.printed, 2);
    EXPECT_EQ(printer.GetError(), 0);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("ZevlinPro test page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("ZevlinPro test page 2"), std::string::npos) << text;
    EXPECT_EQ(printer.lines[0], "Phonebook list");
    EXPECT_EQ(printer.lines[1], "on the PDF Printer");
    EXPECT_EQ(printer.lines[2], "connected to " + pdf);
}

TEST(Printing, CancellingThePrintDialogPrintsNothing) {
    TScratchDir dir;
    const std::string pdf = dir.File("never.pdf");
    TPrinter printer;
    printer.SetOutputFile(pdf);
    TTestPage page(1);
    WhenModal(CancelDialog, nullptr);
    EXPECT_FALSE(printer.Print(nullptr, page, true));
    EXPECT_EQ(printer.GetError(), 1);
    EXPECT_EQ(page.printed, 0);
    EXPECT_FALSE(hostfs::FileExists(pdf));
}

TEST(Printing, NoOutputMeansAClearFailure) {
    TScratchDir dir;
    TPrinter printer;
    printer.SetOutputFile(dir.File("missing folder/out.pdf"));
    TTestPage page(1);
    EXPECT_FALSE(printer.Print(nullptr, page, false));
    EXPECT_EQ(printer.GetError(), 2);
    EXPECT_EQ(page.printed, 0);
}
