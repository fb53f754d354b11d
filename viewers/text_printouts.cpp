/*
 * Spreads the lines of a viewer or an editor over printed pages. SetPrintParams measures the font
 * and fixes the line height, the lines a page and the page count; HasPage and PrintPage work from
 * these, so it has to run first. The subclasses only supply the line count and the text of a line.
 */
#include "viewers/text_printouts.h"

#include <algorithm>

#include "viewers/large_file_viewer.h"

namespace {
constexpr uint16_t kLineBuffer = 1024;
}

void TLinesPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    TPrintout::SetPrintParams(dc, pageSize);
    if (!dc)
        return;
    lineHeight_ = std::max(1, dc->GetTextMetrics().tmHeight);
    // A page lower than one line still prints one line a page.
    linesPerPage_ = std::max(1, int(pageSize.cy / lineHeight_));
    const int64_t lines = std::max<int64_t>(LineCount(), 0);
    // Rounds up: 101 lines at 50 a page give (101 + 49) / 50 = 3 pages, while no lines give 49 /
    // 50 = 0, so HasPage refuses even page 1.
    pages_ = int(std::min<int64_t>((lines + linesPerPage_ - 1) / linesPerPage_, INT32_MAX));
}

void TLinesPrintout::PrintPage(int page, TRect&, unsigned) {
    if (!HasPage(page))
        return;
    const int64_t count = LineCount();
    char buffer[kLineBuffer];
    for (int i = 0; i < linesPerPage_; ++i) {
        const int64_t line = int64_t(linesPerPage_) * (page - 1) + i + 1;
        if (line > count)
            break;
        if (LineText(line, buffer, sizeof buffer) > 0)
            DC->TextOut(0, lineHeight_ * i, buffer);
    }
}

TFileViewerPrintout::TFileViewerPrintout(TFileViewer& viewer)
    : TLinesPrintout(viewer.FileName().c_str()), viewer_(viewer) {}

int64_t TFileViewerPrintout::LineCount() {
    // The pages need the whole count, not the control's "unknown" stand-in.
    return viewer_.CountAllLines();
}

uint16_t TFileViewerPrintout::LineText(int64_t line, char* buffer, uint16_t size) {
    return viewer_.GetLineText(line, buffer, size);
}

TEditorPrintout::TEditorPrintout(TEditor& editor, const char* title)
    : TLinesPrintout(title), editor_(editor) {}

int64_t TEditorPrintout::LineCount() {
    return editor_.GetLineCount();
}

uint16_t TEditorPrintout::LineText(int64_t line, char* buffer, uint16_t size) {
    return editor_.GetLineText(line, buffer, size);
}
