// TTextFileViewer: the viewer control over a text file read whole into memory, one line a
// node; the script debugger's source window is one.
#pragma once
#include <string>

#include "viewers/string_list.h"
#include "viewers/text_controls.h"

class TTextFileViewer : public TViewer {
public:
    TTextFileViewer(TWindow* parent, int id, const std::string& fileName);
    ~TTextFileViewer() override;
    void SetupWindow() override;
    // 0, or the error number when the file cannot be opened or read (lines and name kept).
    virtual int Open(const std::string& fileName);
    const char* GetLine(int64_t line) override;
    const std::string& FileName() const { return fileName_; }
    int64_t FileSize() const { return fileSize_; }
    TStringList& Lines() { return lines_; }

private:
    std::string fileName_;
    int64_t fileSize_ = 0;
    TStringList lines_;
};
