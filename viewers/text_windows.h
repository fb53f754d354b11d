// The text viewer and editor windows: a frame with a menu and a status bar around the
// large-file viewer or the file editor. OpenViewer and OpenEditor are the entry points;
// unless told otherwise they hand the file to the configured outside program instead.
#pragma once
#include <string>

#include "viewers/large_file_viewer.h"
#include "viewers/text_file_editor.h"
#include "viewers/text_find_dialogs.h"

class TStatusBar;
class TDecoratedHelpFrame;

// The font of a text control kept in a settings section: "font" (the face) and "font
// settings" (height, width, italic, underline, weight).
class TTextFontSetting {
public:
    void Read(const char* section, TRukTextControl& control);
    void Write(const char* section, const TRukTextControl& control) const;
    // The font dialog (fixed-pitch faces) from the control's font; on OK the control takes
    // the chosen one. True on OK.
    bool Choose(TWindow* parent, TRukTextControl& control);

private:
    int width_ = 0; // kept as read: the control's fonts have no width of their own
};

class TMyTextFileViewer : public TFileViewer, public TFindOwner {
public:
    explicit TMyTextFileViewer(const std::string& fileName);
    ~TMyTextFileViewer() override;
    void SetupWindow() override;
    void CleanupWindow() override;
    LRESULT WindowProc(TMessage& msg) override;
    TStatusBar* StatusBar = nullptr;
    // Opens the file and, when it could be, counts its lines and sets the caption; a failure
    // is reported with the name and the reason.
    bool OpenReported(const std::string& name);

    void CmOpen();
    void CmExit();
    void CmCopy();
    void CmSelectAll();
    void CmGotoLine();
    void CmHexMode();
    void CmTabExpansion();
    void CmFind();
    void CmFindAgain();
    void CmTabSize();
    void CmPrint();
    void CmPrintSetup();
    void CmFont();
    void CmHelpContents();
    void CmHelpOnHelp();
    void CeCopy(TCommandEnabler& ce);
    void CeHexMode(TCommandEnabler& ce);
    void CeTabExpansion(TCommandEnabler& ce);
    void CeFindAgain(TCommandEnabler& ce);
    void CeTabSize(TCommandEnabler& ce);

    // Find Next with the find settings.
    void FindNext();
    TViewFindSettings& FindSettings() { return find_; }
    TViewFindDialog* FindDialog() const { return findDialog_; }
    void FindFromDialog(int mode) override;

protected:
    void SearchDone(bool found) override;

private:
    void UpdateStatus(int column, int64_t line);
    void SetFrameCaption();
    void NotFound();
    TViewFindSettings find_;
    TViewFindDialog* findDialog_ = nullptr;
    TTextFontSetting font_;
    DECLARE_RESPONSE_TABLE(TMyTextFileViewer);
};

class TMyTextFileEditor : public TTextFileEditor, public TFindOwner {
public:
    explicit TMyTextFileEditor(const std::string& fileName);
    ~TMyTextFileEditor() override;
    void SetupWindow() override;
    void CleanupWindow() override;
    bool CanClose() override;
    LRESULT WindowProc(TMessage& msg) override;
    TStatusBar* StatusBar = nullptr;
    // Saves, reporting a failure with the name and the reason; true when saved.
    bool SaveFile(bool makeBackup);
    bool SaveAs();
    bool OpenReported(const std::string& name);

    void CmNew();
    void CmOpen();
    void CmSave();
    void CmSaveAs();
    void CmExit();
    void CmUndo();
    void CmRedo();
    void CmCut();
    void CmCopy();
    void CmPaste();
    void CmSelectAll();
    void CmGotoLine();
    void CmAutoIndent();
    void CmWordWrap();
    void CeUndo(TCommandEnabler& ce);
    void CeRedo(TCommandEnabler& ce);
    void CeSelection(TCommandEnabler& ce);
    void CePaste(TCommandEnabler& ce);
    void CeAutoIndent(TCommandEnabler& ce);
    void CeWordWrap(TCommandEnabler& ce);
    void CmFind();
    void CmReplace();
    void CmFindAgain();
    void CmTabSize();
    void CmWrapColumn();
    void CmPrint();
    void CmPrintSetup();
    void CmFont();
    void CmHelpContents();
    void CmHelpOnHelp();
    void CeFindAgain(TCommandEnabler& ce);
    void CeTabSize(TCommandEnabler& ce);
    void CeWrapColumn(TCommandEnabler& ce);

    // Find (0), Replace (1) or Replace All (2) with the find settings; the mode is kept for
    // Find/Replace Again.
    void FindReplace(int mode);
    TEditFindSettings& FindSettings() { return find_; }
    TEditFindDialog* FindDialog() const { return findDialog_; }
    void FindFromDialog(int mode) override { FindReplace(mode); }

private:
    void OpenFindDialog(bool replace);
    TEditFindSettings find_;
    int lastMode_ = 0;
    TEditFindDialog* findDialog_ = nullptr;
    TTextFontSetting font_;
    void UpdateStatus(int column, int64_t line);
    void SetFrameCaption();
    DECLARE_RESPONSE_TABLE(TMyTextFileEditor);
};

// The viewer of the file in a new window, or null when the outside viewer was started.
TMyTextFileViewer* OpenViewer(TWindow* parent, const std::string& fileName, bool forceInternal);
// The editor of the file in a new window, or null when the outside editor was started.
TMyTextFileEditor* OpenEditor(TWindow* parent, const std::string& fileName, bool forceInternal);
// Starts program with the file as its one argument (no shell); a failure is reported.
bool StartOutsideProgram(TWindow* parent, const std::string& program, const std::string& file);

// The main menu's commands that open these windows, each with its file chooser.
void CmViewAFile(TWindow* owner);   // View a File
void CmEditAFile(TWindow* owner);   // Edit a File
void CmViewLogFile(TWindow* owner); // Log View
void CmEditScriptFile(TWindow* owner);
// The editor at a compile error: the caret at the line and column; null when the outside
// editor was started instead (no caret then).
TMyTextFileEditor* OpenEditorAt(const std::string& file, int64_t line, int column);
