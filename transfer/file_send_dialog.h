// "Upload File Selection" (template 112): the file chooser of the upload command with the
// protocol and, for the protocols that send batches (Ymodem, Ymodem/G, Zmodem, Kermit), a
// list of files to send, built by typing, browsing, dropping files from the desktop or
// loading a saved list ("*.zfl"). On OK the caller starts the upload with the protocol and
// the list (an empty list for CIS B+, whose host names the files).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/file_chooser_dialog.h"

class TComboBox;
class TEdit;
class TListBox;

class TFileSendDialog : public TFileChooserDialog {
public:
    // sendList receives the full paths to send; protocol is read at the start (the preset)
    // and holds the choice after OK.
    TFileSendDialog(TWindow* parent, TData& data, std::vector<std::string>& sendList,
                    int16_t* protocol);
    void SetupWindow() override;
    const char* GetClassName() override { return "TFileSendDialog"; }

    // Whether the send list shows (a batch protocol is chosen).
    bool ListMode() const { return listMode_; }
    // The protocol the box shows (-1 when none).
    int16_t SelectedProtocol() const;
    // Adds every file a name (possibly with wildcards) stands for; false when none exists.
    // Wildcards match neither folders nor names starting with '.'; "*.*" matches every name.
    bool AddPath(const std::string& name);
    // Adds one file by its full path, unless the list has it.
    void AddOneFile(const std::string& fullPath);

    // The text a path shows in a narrow list: while it does not fit, the first folder becomes
    // "..." and then the folders after "..." go one by one; the name always stays.
    static std::string FitPath(const std::string& path,
                               const std::function<bool(const std::string&)>& fits);

    void AddTypedFile();
    void RemoveSelected();
    void LoadList();
    void SaveList();
    void ProtocolChanged();
    void SendListNow();
    void SendOneFile();
    void UpdateDefaultButton();
    LRESULT EvDropFiles(WPARAM drop, LPARAM);

protected:
    bool FileNameOk(const std::string& fullPath) override;
    void FileSelChanged() override { UpdateDefaultButton(); }
    void FolderChanged() override { UpdateDefaultButton(); }
    std::vector<std::string> Places() const override;

private:
    void ApplyMode(int16_t protocol, bool forced);
    void SetListMode(bool on);
    void EnableControls();
    void CannotFind();

    std::vector<std::string>& sendList_;
    int16_t* protocol_;
    std::vector<int16_t> rows_; // protocol of each row of the protocol box
    TEdit* nameEdit_;
    TListBox* sendBox_;
    TComboBox* protocolBox_;
    bool setUp_ = false;
    bool listMode_ = false;
    int fullWidth_ = 0, fullHeight_ = 0, shortHeight_ = 0;
    int16_t lastProtocol_ = -1;
    DECLARE_RESPONSE_TABLE(TFileSendDialog);
};
