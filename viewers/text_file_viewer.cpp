/*
 * Feeds the viewer control from a list of lines in memory: the control is told only the line count
 * and asks for each text through GetLine. Open fills a separate list and swaps it in after a
 * successful read.
 */
#include "viewers/text_file_viewer.h"

TTextFileViewer::TTextFileViewer(TWindow* parent, int id, const std::string& fileName)
    : TViewer(parent, id), fileName_(fileName) {}

TTextFileViewer::~TTextFileViewer() {
    lines_.Flush();
    // The list's own destructor flushes again; without the Reset it would delete the same nodes
    // twice.
    lines_.Reset();
}

void TTextFileViewer::SetupWindow() {
    TViewer::SetupWindow();
    if (fileName_.empty())
        return;
    // Lines loaded before the window existed are shown without reading the file again.
    if (lines_.Count() > 0)
        SetLineCount(lines_.Count());
    else
        Open(fileName_);
}

int TTextFileViewer::Open(const std::string& fileName) {
    // Read aside first: a file that cannot be opened leaves the view as it was.
    TStringList read;
    int64_t size = 0;
    if (int e = ReadTextFileLines(fileName, read, size))
        return e;
    if (IsCreated()) {
        // The control drops to no lines and repaints before Take deletes the nodes whose text
        // GetLine handed out.
        SetLineCount(0);
        UpdateWindow();
    }
    lines_.Take(read);
    fileSize_ = size;
    fileName_ = fileName;
    if (IsCreated())
        SetLineCount(lines_.Count());
    return 0;
}

const char* TTextFileViewer::GetLine(int64_t line) {
    const TStringNode* n = lines_.GetAt(line);
    return n ? n->Text() : "";
}
