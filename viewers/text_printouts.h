// The text viewer's and editor's printouts: the lines of the control, as many a page as fit
// in the printer's default font, each at the left edge.
#pragma once
#include <cstdint>

#include "platform/ui/printing.h"

class TFileViewer;
class TEditor;

// Pages of numbered lines: page p holds lines (p - 1) * n + 1 to p * n.
class TLinesPrintout : public TPrintout {
public:
    explicit TLinesPrintout(const char* title) : TPrintout(title) {}
    void SetPrintParams(TPrintDC* dc, TSize pageSize) override;
    bool HasPage(int page) override { return page >= 1 && page <= pages_; }
    void PrintPage(int page, TRect& rect, unsigned flags) override;
    int LinesPerPage() const { return linesPerPage_; }
    int PageCount() const { return pages_; }

protected:
    virtual int64_t LineCount() = 0;
    // Copies a line into the buffer; the number of characters copied.
    virtual uint16_t LineText(int64_t line, char* buffer, uint16_t size) = 0;

private:
    int lineHeight_ = 1, linesPerPage_ = 1, pages_ = 0;
};

class TFileViewerPrintout : public TLinesPrintout {
public:
    explicit TFileViewerPrintout(TFileViewer& viewer);

protected:
    int64_t LineCount() override;
    uint16_t LineText(int64_t line, char* buffer, uint16_t size) override;

private:
    TFileViewer& viewer_;
};

// The editor's display lines (a wrapped line prints as its pieces).
class TEditorPrintout : public TLinesPrintout {
public:
    TEditorPrintout(TEditor& editor, const char* title);

protected:
    int64_t LineCount() override;
    uint16_t LineText(int64_t line, char* buffer, uint16_t size) override;

private:
    TEditor& editor_;
};
