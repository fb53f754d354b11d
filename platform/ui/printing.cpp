/*
 * Runs print jobs page by page through Qt and carries plain text to a printer. Print takes the
 * page range from the printout, may ask the user, then hands the printout a device context and
 * calls it for one page after another. gPrinting names the printer at work, so that Cancel,
 * handled while Print pumps messages between pages, reaches it. Text streams go to lp or, where
 * that is not available, into a temporary file that is printed through Print when the stream is
 * closed.
 */
#include "platform/ui/printing.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/sys/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/printer_device.h"

namespace {
// The printer whose job runs now: the abort box's Cancel stops it.
TPrinter* gPrinting = nullptr;

// Replaces the first %s only; a pattern without one comes back unchanged.
std::string FillIn(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    if (const size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}
} // namespace

TPrintDC::TPrintDC(QPainter* painter, QPrinter& printer) : printer_(printer) {
    Begin(painter, false);
}

int TPrintDC::GetDeviceCaps(int index) const {
    switch (index) {
    case HORZRES:
        return printer_.width();
    case VERTRES:
        return printer_.height();
    case LOGPIXELSX:
        return printer_.logicalDpiX();
    case LOGPIXELSY:
        return printer_.logicalDpiY();
    default:
        return 0;
    }
}

// Zeros mean the pages are not known beforehand: Print then offers no page range.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = maxPage = selFromPage = selToPage = 0;
}

void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    DC = dc;
    PageSize = pageSize;
}

void TPrintout::BeginDocument(int, int, unsigned) {}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TPrinterAbortDlg, TDialog)
EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TPrinterAbortDlg::TPrinterAbortDlg(TWindow* parent, uint16_t resId, const std::string& title,
                                   const std::string& device, const std::string& port)
    : TDialog(parent, resId), title_(title), device_(device), port_(port) {}

void TPrinterAbortDlg::SetupWindow() {
    TDialog::SetupWindow();
    // Controls 101, 102 and 103 take these in order, each control's own text serving as the
    // pattern.
    const std::string values[3] = {title_, device_, port_};
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(101 + i, FillIn(GetDlgItemText(101 + i), values[i]).c_str());
}

void TPrinterAbortDlg::CmCancel() {
    if (gPrinting)
        gPrinting->Abort();
    // Disabled, not closed: Print destroys the window it got from CreateAbortWindow once its page
    // loop has ended.
    EnableWindow(false);
}

// ---------------------------------------------------------------------------------------

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // printer_ keeps ownership; the dialogs get the same QPrinter that Print paints on.
    data_.Printer = printer_.get();
}

TPrinter::~TPrinter() {
    if (gPrinting == this)
        gPrinting = nullptr;
}

std::string TPrinter::GetDeviceName() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return "PDF";
    return QStringToAnsi(printer_->printerName());
}

std::string TPrinter::GetOutputPort() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat || !printer_->outputFileName().isEmpty())
        return printer_->outputFileName().toStdString();
    return "CUPS";
}

void TPrinter::SetOutputFile(const std::string& pdfPath) {
    if (pdfPath.empty()) {
        printer_->setOutputFileName(QString());
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            printer_->setOutputFormat(QPrinter::NativeFormat);
        return;
    }
    // Set explicitly, so the path need not end in .pdf.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pdfPath));
}

bool TPrinter::ExecPrintDialog(TWindow* parent) {
    data_.Flags &= ~uint32_t(TPrintDialog::PD_PRINTSETUP);
    TPrintDialog dlg(parent, data_);
    return dlg.Execute() == IDOK;
}

void TPrinter::Setup(TWindow* parent) {
    data_.Flags |= TPrintDialog::PD_PRINTSETUP;
    TPrintDialog dlg(parent, data_);
    dlg.Execute();
    data_.Flags &= ~uint32_t(TPrintDialog::PD_PRINTSETUP);
}

// By default there is no abort window. An override must return one made with new, since Print
// deletes it.
TWindow* TPrinter::CreateAbortWindow(TWindow*, TPrintout&) {
    return nullptr;
}

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
    error_ = 0;
    int minPage, maxPage, fromPage, toPage;
    printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
    // With pages 1 to 5 and no selection, FromPage becomes 1 and ToPage 5.
    if (maxPage >= minPage && minPage > 0) {
        data_.Flags &= ~uint32_t(TPrintDialog::PD_NOPAGENUMS);
        data_.MinPage = minPage;
        data_.MaxPage = maxPage;
        data_.FromPage = fromPage > 0 ? fromPage : minPage;
        data_.ToPage = toPage > 0 ? toPage : maxPage;
    } else {
        data_.Flags |= TPrintDialog::PD_NOPAGENUMS;
        // data_ outlives the job, so a range chosen for an earlier one must not limit this one.
        data_.Flags &= ~uint32_t(TPrintDialog::PD_PAGENUMS);
    }
    if (prompt && !ExecPrintDialog(parent)) {
        // Error 1 stands for a cancelled job and 2 for a failed one; ClosePrinterStream words its
        // reason by this.
        error_ = 1;
        return false;
    }
    // Without a chosen range the upper bound is only nominal, and HasPage ends the loop.
    int first = 1, last = 0x7FFF;
    if (data_.Flags & TPrintDialog::PD_PAGENUMS) {
        first = data_.FromPage;
        last = data_.ToPage;
    }

    QPainter painter;
    printer_->setDocName(AnsiToQString(printout.GetTitle()));
    if (!painter.begin(printer_.get())) {
        error_ = 2;
        return false;
    }
    // Restored at the end, so a job started from a pumped message gives Cancel back to the outer
    // one.
    TPrinter* const outer = gPrinting;
    gPrinting = this;
    aborted_ = false;
    bool ok = true;
    {
        TPrintDC dc(&painter, *printer_);
        // Must precede the first HasPage: TTextPrintout splits its text into pages here.
        printout.SetPrintParams(&dc, TSize(printer_->width(), printer_->height()));
        TWindow* abortBox = CreateAbortWindow(parent, printout);
        // Messages are pumped during the job, and the parent would otherwise take input in the
        // middle of it.
        if (parent && parent->IsCreated())
            parent->EnableWindow(false);
        TApplication* app = TApplication::Current();
        printout.BeginPrinting();
        printout.BeginDocument(first, last, 0);
        bool firstPage = true;
        // A cancel takes effect between pages, never inside PrintPage. The painter's begin has
        // already opened the first page, so newPage is called only before later ones, and no blank
        // page follows the last.
        for (int page = first; page <= last && printout.HasPage(page) && !aborted_; ++page) {
            if (!firstPage && !printer_->newPage()) {
                ok = false;
                break;
            }
            firstPage = false;
            TRect rect(0, 0, printer_->width(), printer_->height());
            printout.PrintPage(page, rect, 0);
            // Let the abort box answer between pages.
            if (app)
                app->PumpWaitingMessages();
        }
        printout.EndDocument();
        printout.EndPrinting();
        // The device context dies with this block, so the printout must not keep its pointer.
        printout.SetPrintParams(nullptr, TSize());
        if (parent && parent->IsCreated())
            parent->EnableWindow(true);
        if (abortBox) {
            abortBox->Destroy();
            delete abortBox;
        }
    }
    // Comes before the painter's end, which would otherwise finish the job normally.
    if (aborted_) {
        printer_->abort();
        error_ = 1;
        ok = false;
    }
    if (painter.isActive() && !painter.end())
        ok = false;
    if (!ok && !error_)
        error_ = 2;
    gPrinting = outer;
    return ok;
}

// ---------------------------------------------------------------------------------------

TTextPrintout::TTextPrintout(const char* title, const std::string& oemText) : TPrintout(title) {
    // Each form feed starts a new block of lines, and each block starts with one empty line, so
    // back().back() is always valid. "a\r\nb\fc" gives the blocks {a, b} and {c}.
    paragraphs_.emplace_back(1);
    for (size_t i = 0; i < oemText.size(); ++i) {
        const char c = oemText[i];
        std::string& line = paragraphs_.back().back();
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < oemText.size() && oemText[i + 1] == '\n')
                ++i;
            paragraphs_.back().emplace_back();
        } else if (c == '\f') {
            paragraphs_.emplace_back(1);
        } else if (c == '\t') {
            // Fills up to the next multiple of 8 columns: a line of 5 characters gets 3 spaces,
            // one of 8 gets 8.
            line.append(8 - line.size() % 8, ' ');
        } else {
            line += c;
        }
    }
    // Nothing after the last line end is no line of its own.
    for (auto& p : paragraphs_)
        if (p.size() > 1 && p.back().empty())
            p.pop_back();
}

namespace {
// The text's font: fixed pitch, 10 points.
TFont TextFont() {
    TFontSpec spec;
    spec.face = "Monospace";
    spec.pointSize = 10;
    return TFont(spec);
}
} // namespace

void TTextPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    TPrintout::SetPrintParams(dc, pageSize);
    // The pages already made stay when Print takes the device context away.
    if (!dc)
        return;
    dc->SelectFont(TextFont());
    lineHeight_ = std::max(1, dc->GetTextMetrics().tmHeight);
    // Half an inch. At 600 dots per inch, a page height of 6600 and a line height of 100, the
    // margin is 300 and a page holds 60 lines; a block of 130 lines makes pages of 60, 60 and 10.
    margin_ = dc->GetDeviceCaps(TPrintDC::LOGPIXELSY) / 2;
    const int perPage = std::max(1, (pageSize.cy - 2 * margin_) / lineHeight_);
    pages_.clear();
    for (const auto& p : paragraphs_)
        for (size_t at = 0; at < p.size(); at += size_t(perPage))
            pages_.emplace_back(p.begin() + long(at),
                                p.begin() + long(std::min(p.size(), at + size_t(perPage))));
}

bool TTextPrintout::HasPage(int n) {
    return n >= 1 && n <= int(pages_.size());
}

void TTextPrintout::PrintPage(int page, TRect&, unsigned) {
    if (!DC || !HasPage(page))
        return;
    DC->SelectFont(TextFont());
    // The terminal's characters as they are, box drawing included.
    QPainter& p = DC->Painter();
    const int ascent = p.fontMetrics().ascent();
    int y = margin_;
    for (const std::string& oem : pages_[size_t(page - 1)]) {
        std::u32string u;
        // Unsigned, so that bytes above 127 do not turn negative.
        for (unsigned char c : oem)
            u += Cp437ToUnicode(c);
        p.drawText(margin_, y + ascent, QString::fromUcs4(u.data(), qsizetype(u.size())));
        y += lineHeight_;
    }
}

namespace {
// Streams whose text prints through a printer object when they are closed.
struct TTextJob {
    // Both pointers are only borrowed and must stay valid until the stream is closed.
    TWindow* parent;
    TPrinter* printer;
};
std::map<std::FILE*, TTextJob>& TextJobs() {
    static std::map<std::FILE*, TTextJob> jobs;
    return jobs;
}
} // namespace

std::FILE* OpenPrinterStream(TWindow* parent, TPrinter* printer, std::string& reason) {
    reason.clear();
    // When lp is found, a failure to start it is reported and the printer object is not tried
    // instead.
    if (PrintCommandAvailable()) {
        if (std::FILE* f = OpenPrinterDevice())
            return f;
        reason = std::string("The print command lp could not be started: ") + std::strerror(errno);
        return nullptr;
    }
    if (!printer) {
        reason = PrintCommandMissingText();
        return nullptr;
    }
    // A cancelled dialog leaves the reason empty, which tells it apart from a failure.
    if (!printer->ExecPrintDialog(parent))
        return nullptr;
    std::FILE* f = std::tmpfile();
    if (!f) {
        reason = std::string("No room for the text to print: ") + std::strerror(errno);
        return nullptr;
    }
    TextJobs()[f] = {parent, printer};
    return f;
}

bool ClosePrinterStream(std::FILE* f, std::string& reason) {
    reason.clear();
    auto it = TextJobs().find(f);
    // A stream not registered here is taken to be lp's own.
    if (it == TextJobs().end()) {
        if (ClosePrinterDevice(f))
            return true;
        reason = "The print command lp reported a failure.";
        return false;
    }
    // Copied first, because erasing the entry invalidates the iterator.
    const TTextJob job = it->second;
    TextJobs().erase(it);
    std::string text;
    // Flushed before rewinding, so that a late write error is noticed before the text is read
    // back.
    bool ok = std::fflush(f) == 0 && !std::ferror(f) && std::fseek(f, 0, SEEK_SET) == 0;
    char buf[4096];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        reason = "The text to print could not be kept.";
        return false;
    }
    // The user already answered the dialog when the stream was opened, so Print does not prompt
    // again.
    TTextPrintout printout("ZevlinPro", text);
    if (!job.printer->Print(job.parent, printout, false)) {
        reason = job.printer->GetError() == 1 ? "Printing was cancelled."
                                              : "The printer or its file could not be opened: " +
                                                    job.printer->GetOutputPort();
        return false;
    }
    return true;
}
