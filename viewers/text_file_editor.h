// TTextFileEditor: the editor control bound to a file. A load reads the whole file aside
// and replaces the text only when it was read; a save writes a temporary file and renames
// it over the file, so a failure leaves the old file and the modified flag.
#pragma once
#include <string>

#include "viewers/text_controls.h"

class TTextFileEditor : public TEditor {
public:
    TTextFileEditor(TWindow* parent, int id, const std::string& fileName);
    void SetupWindow() override;
    // The name as given (its case and dots kept).
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& FileName() const { return fileName_; }
    void New(const std::string& name);
    // 0, or the error number with the text and name as they were.
    virtual int Open(const std::string& name);
    // 0, or the error number; wrapped: each display line is written as a line of its own.
    int Save(bool makeBackup, bool wrapped = false);
    void CopyFromEditor(TEditor* other) override;
    // The error of the load at set-up (0 when none).
    int SetupError() const { return setupError_; }

private:
    std::string fileName_;
    int setupError_ = 0;
};

// Keeps the file's old content under its backup name; nothing when the file is missing or
// is itself a backup. 0 or the error number.
int MakeBackupFile(const std::string& name);
