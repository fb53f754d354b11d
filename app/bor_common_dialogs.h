// The program's forms of the common dialogs: centred over their parent, with a Help button
// on the program's help file.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"
#include "platform/ui/common_dialogs.h"

class TBorFileOpenDialog : public TFileOpenDialog {
public:
    // Template 119 with multiple selection asked for becomes the "Open Files" layout 166.
    TBorFileOpenDialog(TWindow* parent, TData& data, const char* title, uint16_t templateId = 119);
    void SetupWindow() override;
    void CmHelp();

private:
    DECLARE_RESPONSE_TABLE(TBorFileOpenDialog);
};

class TBorFileSaveDialog : public TFileSaveDialog {
public:
    TBorFileSaveDialog(TWindow* parent, TData& data, const char* title);
    void SetupWindow() override;
    void CmHelp();

private:
    DECLARE_RESPONSE_TABLE(TBorFileSaveDialog);
};

class TBorChooseFontDialog : public TChooseFontDialog {
public:
    TBorChooseFontDialog(TWindow* parent, TData& data, const char* title);
    void SetupWindow() override;
    void CmHelp();

private:
    DECLARE_RESPONSE_TABLE(TBorChooseFontDialog);
};

// A control laid over a place where another window draws: it erases and paints nothing,
// so that what is drawn there shows through.
class TCommonSeeThru : public TWindow {
public:
    TCommonSeeThru(TWindow* parent, int id);
    void SetupWindow() override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TCommonSeeThru"; }
    bool EvEraseBkgnd(TDC*) { return true; }
    void EvPaint() {}

private:
    DECLARE_RESPONSE_TABLE(TCommonSeeThru);
};
