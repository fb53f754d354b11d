// TFileViewer: the viewer control over a file of any size (TLargeFileIndex), as text lines
// or a hex dump; counts the lines of a new file and searches (as text or as bytes) in idle
// slices that a key stops.
#pragma once
#include <string>

#include "viewers/large_file_index.h"
#include "viewers/text_controls.h"

class TFileViewer : public TViewer {
public:
    TFileViewer(TWindow* parent, int id, const std::string& fileName, int blocks = 16,
                bool hex = false);
    // 0, or the error number with the previous file kept.
    virtual int Open(const std::string& fileName);
    void SetupWindow() override;
    void SetHexMode(bool on);
    bool HexMode() const { return index_.HexMode(); }
    const char* GetLine(int64_t line) override;
    // Starts the search of the text lines or of the bytes from the caret: true when started;
    // SearchDone tells the outcome once a slice has found it.
    bool Search(const std::string& text, uint8_t flags) override;
    // One slice of the counting and of a search (the window's timer runs them); true while
    // there is more to do.
    bool RunSlice();
    // Counts the lines to the end now (a text file not yet counted) and returns the
    // control's line count.
    int64_t CountAllLines();
    LRESULT WindowProc(TMessage& msg) override;
    const TLargeFileIndex& Index() const { return index_; }
    const std::string& FileName() const { return index_.FileName(); }
    // Whether idle work (counting, a search) is still to do.
    bool Busy() const { return counting_ || searching_; }

protected:
    // The search has ended: found (and selected) or not.
    virtual void SearchDone(bool found) { (void)found; }

private:
    TLargeFileIndex index_;
    std::string pending_;
    bool counting_ = false, searching_ = false, searchForward_ = true;
};
