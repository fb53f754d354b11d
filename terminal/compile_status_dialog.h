// "Compiling Script": the compile driver's modeless box with the compiler's progress and a
// Cancel that only asks the driver to stop.
#pragma once
#include <cstdint>

#include "app/dialog_base.h"
#include "script/script_image.h"

class TSmartStatic;

class TStatusDialog : public TCenterDialog {
public:
    static constexpr uint16_t kResId = 157;
    explicit TStatusDialog(TWindow* parent);

    // The progress record's three texts and two counts.
    void ShowProgress(const TCompilerProgress& progress);
    bool AbortRequested() const { return abort_; }
    void ClearAbort() { abort_ = false; }
    const char* GetClassName() override { return "TStatusDialog"; }

    void CmCancel();
    void EvClose();

private:
    TSmartStatic* fields_[5];
    bool abort_ = false;
    DECLARE_RESPONSE_TABLE(TStatusDialog);
};
