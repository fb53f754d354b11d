// "Sounds" (template 148): assigns, tests and clears the wave file of each sound event;
// "Select WAV File" (template 149): the chooser of a wave file, with a Test button.
#pragma once
#include "app/file_chooser_dialog.h"

class TSoundsDialog : public TCloseDialog {
public:
    explicit TSoundsDialog(TWindow* parent);
    void SetupWindow() override;
    void CleanupWindow() override;
    void CmChange();
    void CmTest();
    void CmClear();
    // The result of the last write of the Sounds section (when the dialog closed).
    bool Saved() const { return saved_; }

private:
    int Selected();
    void RefreshLine(int n);
    bool saved_ = true;
    DECLARE_RESPONSE_TABLE(TSoundsDialog);
};

class TSoundFileDialog : public TFileChooserDialog {
public:
    TSoundFileDialog(TWindow* parent, TData& data);
    // Plays the file named in the edit, found in the folder shown.
    void CmTest();
    // The file Test plays.
    std::string TestFile() const;

private:
    DECLARE_RESPONSE_TABLE(TSoundFileDialog);
};
