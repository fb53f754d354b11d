// Printing into a PDF file, read back with pdftotext; the abort box; a cancelled dialog.
#include "platform/ui/printing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/sys/host_files.h"
#include "platform/ui/printer_device.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

class TTestPage : public TPrintout {
public:
    explicit TTestPage(int pages) : TPrintout("Phonebook list"), pages_(pages) {}
    // Pages count from 1, and the first false ends the job: with two pages, 1 and 2 are printed
    // and 3 stops it.
    bool HasPage(int n) override { return n <= pages_; }
    void PrintPage(int page, TRect&, unsigned) override {
        TFontSpec spec;
        spec.pointSize = 14;
        TFont font(spec);
        DC->SelectFont(font);
        DC->SetBkMode(TRANSPARENT);
        // Using the resolution as the offset puts the text one inch from the left and the top at
        // any resolution, for example at 600, 600 on a 600 dpi device.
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
        // A box that could not be created is deleted here, since the caller gets a null pointer
        // and could not free it.
        if (!box->Create()) {
            delete box;
            return nullptr;
        }
        // The texts are copied while the box exists, because the tests compare them after the job
        // has ended. Controls 101 to 103 fill entries 0 to 2.
        for (int id = 101; id <= 103; ++id)
            lines[size_t(id - 101)] = box->GetDlgItemText(id);
        // Lets waiting events run first, so that the picture shows a fully painted box.
        Settle();
        GrabToPng(*box, ScreenshotPath("print_abort_box"));
        return box;
    }
    std::array<std::string, 3> lines;
};

void CancelDialog(void*) {
    // Posted rather than sent: the callback returns before the dialog handles the cancel in its
    // own loop. A dialog must be up by then, so the function is run through WhenModal.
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
    // Arranged before Print, which does not return until its dialog has been closed.
    WhenModal(CancelDialog, nullptr);
    EXPECT_FALSE(printer.Print(nullptr, page, true));
    // Error 1 stands for a cancelled job, in contrast to 2 for output that cannot be opened and 0
    // for success.
    EXPECT_EQ(printer.GetError(), 1);
    EXPECT_EQ(page.printed, 0);
    EXPECT_FALSE(hostfs::FileExists(pdf));
}

TEST(Printing, NoOutputMeansAClearFailure) {
    TScratchDir dir;
    TPrinter printer;
    // The folder is never made, so the file cannot be opened and the job has to fail before the
    // first page is asked for.
    printer.SetOutputFile(dir.File("missing folder/out.pdf"));
    TTestPage page(1);
    EXPECT_FALSE(printer.Print(nullptr, page, false));
    EXPECT_EQ(printer.GetError(), 2);
    EXPECT_EQ(page.printed, 0);
}

// ---------------------------------------------------------------------------------------
// The terminal's printer device with and without the print command

namespace {

// PATH holding only dir, for the life of the object.
class TOnlyPath {
public:
    explicit TOnlyPath(const std::string& dir)
        : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // Replaces the whole search path instead of adding to it, so an lp installed on the
        // machine cannot be found.
        setenv("PATH", dir.c_str(), 1);
    }
    ~TOnlyPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// A printer whose print dialog answers at once: OK into a PDF file, or Cancel.
class TAnsweringPrinter : public TPrinter {
public:
    TAnsweringPrinter(std::string pdf, bool ok) : pdf_(std::move(pdf)), ok_(ok) {}
    // Stands in for the dialog without showing one. The output file is set before OK is returned,
    // as the job that follows prints into it; the counter lets tests tell whether the dialog was
    // asked for at all.
    bool ExecPrintDialog(TWindow*) override {
        ++dialogs;
        if (ok_)
            SetOutputFile(pdf_);
        return ok_;
    }
    int dialogs = 0;

private:
    std::string pdf_;
    bool ok_;
};

} // namespace

TEST(PrinterStream, WithoutLpTheTextPrintsIntoThePdfFileOfThePrintDialog) {
    TScratchDir empty, dir;
    const std::string pdf = dir.File("screen.pdf");
    {
        // The path object lives only in this block, so the usual PATH is back when pdftotext is
        // needed to read the result.
        TOnlyPath path(empty.Path());
        EXPECT_FALSE(PrintCommandAvailable());
        TAnsweringPrinter printer(pdf, true);
        std::string reason;
        std::FILE* f = OpenPrinterStream(nullptr, &printer, reason);
        ASSERT_NE(f, nullptr) << reason;
        EXPECT_EQ(printer.dialogs, 1);
        // Code page 437 text: a box corner and a tab; a form feed starts page two.
        const std::string text = "First line\r\n\xDA\xC4 corner\tafter tab\r\n\fSecond page\n";
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        ASSERT_TRUE(ClosePrinterStream(f, reason)) << reason;
    }
    const std::string got = PdfText(pdf);
    EXPECT_NE(got.find("First line"), std::string::npos) << got;
    // The bytes 0xDA and 0xC4 must arrive as the characters U+250C and U+2500, which shows that
    // the text was converted from code page 437 on its way into the PDF.
    EXPECT_NE(got.find("\u250C\u2500 corner"), std::string::npos) << got;
    EXPECT_NE(got.find("Second page"), std::string::npos) << got;
    // Two pages come from the single form feed in the text.
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST(PrinterStream, WithoutLpAndWithoutAPrinterTheMissingPackageIsNamed) {
    TScratchDir empty, dir;
    TOnlyPath path(empty.Path());
    std::string reason;
    EXPECT_EQ(OpenPrinterStream(nullptr, nullptr, reason), nullptr);
    EXPECT_NE(reason.find("cups-client"), std::string::npos) << reason;
    // A cancelled print dialog opens nothing and has nothing to report.
    TAnsweringPrinter printer(dir.File("never.pdf"), false);
    EXPECT_EQ(OpenPrinterStream(nullptr, &printer, reason), nullptr);
    EXPECT_EQ(printer.dialogs, 1);
    // The string still held the message about the missing package from the first call, so an empty
    // one shows that a cancel clears it.
    EXPECT_TRUE(reason.empty()) << reason;
    EXPECT_FALSE(hostfs::FileExists(dir.File("never.pdf")));
}

TEST(PrinterStream, WithLpTheRawTextGoesToLpAndNoDialogShows) {
    TScratchDir bin, dir;
    const std::string out = dir.File("job.txt");
    { std::ofstream(bin.File("lp")) << "#!/bin/sh\ncat > '" << out << "'\n"; }
    // The script's stream was closed by the braces above, so the file is complete and no longer
    // open for writing when it is run.
    ASSERT_EQ(chmod(bin.File("lp").c_str(), 0755), 0);
    // The folder with the test's lp comes first and wins over an installed one; the system folders
    // stay because the script itself needs cat.
    TOnlyPath path(bin.Path() + ":/usr/bin:/bin");
    EXPECT_TRUE(PrintCommandAvailable());
    TAnsweringPrinter printer(dir.File("never.pdf"), true);
    std::string reason;
    std::FILE* f = OpenPrinterStream(nullptr, &printer, reason);
    ASSERT_NE(f, nullptr) << reason;
    std::fputs("raw \x1B bytes\r\n", f);
    // Closing has to wait for lp to finish, since the file it writes is read straight afterwards.
    EXPECT_TRUE(ClosePrinterStream(f, reason)) << reason;
    // The printer would have answered OK, so a count of 0 shows that lp is preferred over the
    // dialog.
    EXPECT_EQ(printer.dialogs, 0);
    std::ifstream in(out, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "raw \x1B bytes\r\n");
}
