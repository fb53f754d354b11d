// The program's own file chooser, for the choosers that add controls and rules of their
// own (directory, icon, sound file): the controls of the classic file dialog in a template
// of the program. File name edit 1152, file list 1120, folder list 1121, file type box
// 1136, places box 1137 (the host has no drives: the root, the home folder and the start
// directory), the current folder 1088, OK 1, Cancel 2, Help 1038. A template may leave any
// of them out. The chooser browses without changing the program's current directory.
#pragma once
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "platform/ui/common_dialogs.h"

class TFileChooserDialog : public THelpDialog {
public:
    using TData = TOpenSaveDialog::TData;
    TFileChooserDialog(TWindow* parent, uint16_t resId, TData& data, const char* title,
                       int32_t helpContext);
    void SetupWindow() override;

    // The folder shown now.
    const std::string& Folder() const { return folder_; }
    // Shows another folder; false when it cannot be listed.
    bool ChangeFolder(const std::string& path);
    // A typed name made a full path (relative names are taken in the folder shown).
    std::string FullPath(const std::string& name) const;
    // Whether a name matches one of the patterns (';'-separated, case ignored).
    static bool MatchesPatterns(const std::string& name, const std::string& patterns);

    void CmOk();
    void CmHelpButton() { CmHelp(); }
    void EvFileSelChange();
    void EvFileDblClk() { CmOk(); }
    void EvFolderDblClk();
    void EvTypeChange();
    void EvPlaceChange();

protected:
    // A file name was chosen (OK on a name that is not a folder or a pattern): true accepts
    // it and ends the dialog with the full path in the data.
    virtual bool FileNameOk(const std::string& fullPath);
    // The selection of the file list changed.
    virtual void FileSelChanged() {}
    // The folder shown changed.
    virtual void FolderChanged() {}
    // The places offered in place of drives (the root, the home folder, the start directory).
    virtual std::vector<std::string> Places() const;
    TData& data_;

private:
    void Refresh();
    std::string folder_;
    std::string patterns_ = "*";
    std::vector<std::string> places_;
    DECLARE_RESPONSE_TABLE(TFileChooserDialog);
};

// "Select Directory" (template 111): chooses a folder. "&Open Dir" (1) enters the folder
// typed or selected; "OK" (3184) takes the folder in the edit as the choice, which the
// data's file name then holds. The program's current directory is left as it was.
class TChangeDirDialog : public TFileChooserDialog {
public:
    TChangeDirDialog(TWindow* parent, TData& data, const char* title);
    void SetupWindow() override;
    void CmDirOk();

protected:
    bool FileNameOk(const std::string& fullPath) override;
    void FolderChanged() override { ShowFolder(); }

private:
    void ShowFolder();
    std::string startDir_;
    DECLARE_RESPONSE_TABLE(TChangeDirDialog);
};
