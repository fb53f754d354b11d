// Printing: a printer object that shows the print dialog, prints the pages a printout
// describes on the host's print system (or into a PDF file) and shows an abort box while
// the pages print.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"

class QPainter;
class QPrinter;

// Drawing on the printer's page. Fonts given in points print at their size.
class TPrintDC : public TDC {
public:
    enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };
    TPrintDC(QPainter* painter, QPrinter& printer);
    int GetDeviceCaps(int index) const;

private:
    QPrinter& printer_;
};

// The pages of one print job.
class TPrintout {
public:
    explicit TPrintout(const char* title) : title_(title ? title : "") {}
    virtual ~TPrintout() = default;
    const std::string& GetTitle() const { return title_; }

    // The pages the print dialog offers (all 0: the dialog offers no page range).
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
    virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
    virtual void BeginPrinting() {}
    virtual void BeginDocument(int startPage, int endPage, unsigned flags);
    virtual bool HasPage(int pageNumber) { return pageNumber == 1; }
    virtual void PrintPage(int page, TRect& rect, unsigned flags) = 0;
    virtual void EndDocument() {}
    virtual void EndPrinting() {}

protected:
    TPrintDC* DC = nullptr;
    TSize PageSize;

private:
    std::string title_;
};

// The box shown while pages print: the template's statics 101 to 103 each have one "%s",
// filled with the printout's title, the printer's name and its port. Cancel ends the job.
class TPrinterAbortDlg : public TDialog {
public:
    TPrinterAbortDlg(TWindow* parent, uint16_t resId, const std::string& title,
                     const std::string& device, const std::string& port);
    void SetupWindow() override;
    void CmCancel();
    const char* GetClassName() override { return "TPrinterAbortDlg"; }

private:
    std::string title_, device_, port_;
    DECLARE_RESPONSE_TABLE(TPrinterAbortDlg);
};

class TPrinter {
public:
    // The default printer of the print system; without one, printing goes to a PDF file.
    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Prints the printout: the print dialog first when prompt is true; then every page
    // the printout has (within the chosen range), the abort box showing meanwhile. False
    // when the dialog was cancelled, the job was cancelled or the printer failed.
    virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt);
    // The print dialog; true when it ended with OK.
    virtual bool ExecPrintDialog(TWindow* parent);
    // The abort box, created modeless; nullptr for none.
    virtual TWindow* CreateAbortWindow(TWindow* parent, TPrintout& printout);
    // The print setup dialog.
    virtual void Setup(TWindow* parent);

    TPrintDialog::TData& GetSetup() { return data_; }
    // The printer's name and where its output goes.
    std::string GetDeviceName() const;
    std::string GetOutputPort() const;
    // Sends the following jobs into a PDF file ("" goes back to the printer).
    void SetOutputFile(const std::string& pdfPath);
    // Why the last Print failed: 0 none, 1 cancelled, 2 the printer could not start.
    int GetError() const { return error_; }
    // Asks the running job to stop after its current page (the abort box's Cancel).
    void Abort() { aborted_ = true; }

private:
    std::unique_ptr<QPrinter> printer_;
    TPrintDialog::TData data_;
    bool aborted_ = false;
    int error_ = 0;
};

// Plain text (code page 437, as the terminal holds it) on pages: lines end at LF, CR LF or
// CR, a form feed starts a new page, tabs stop every 8 columns; a fixed-pitch font.
class TTextPrintout : public TPrintout {
public:
    TTextPrintout(const char* title, const std::string& oemText);
    void SetPrintParams(TPrintDC* dc, TSize pageSize) override;
    bool HasPage(int pageNumber) override;
    void PrintPage(int page, TRect& rect, unsigned flags) override;
    int PageCount() const { return int(pages_.size()); }

private:
    std::vector<std::vector<std::string>> paragraphs_; // lines of each form-feed part
    std::vector<std::vector<std::string>> pages_;      // laid out for the page size
    int lineHeight_ = 1, margin_ = 0;
};

// The printer device for the terminal (printer echo, screen and scrollback to the printer).
// With lp: a stream into a job of the default printer (raw text). Without lp and with a
// printer object: its print dialog now (there the user chooses a printer or a PDF file),
// then a stream whose text prints through it when the stream is closed. nullptr when
// neither can be had: reason says what is missing; empty reason when the dialog was
// cancelled.
std::FILE* OpenPrinterStream(TWindow* parent, TPrinter* printer, std::string& reason);
// Ends the job of a stream of OpenPrinterStream; false (with reason) when it failed.
bool ClosePrinterStream(std::FILE* stream, std::string& reason);
