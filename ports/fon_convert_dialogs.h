// The dialogs of the DOS phonebook conversion: "Phonebook Conversion" asks for the input
// and output files, the progress dialog shows the conversion; TFonConvertUi is the
// conversion's host that reports and asks through message boxes.
#pragma once
#include <memory>
#include <string>

#include "app/dialog_base.h"
#include "ports/control_wrappers.h"
#include "ports/fon_convert.h"

namespace qdc {

class TFonConvertDialog : public TCenterDialog {
public:
    TFonConvertDialog(TWindow* parent, std::string& source, std::string& target);
    void SetupWindow() override;
    void CmOk();

private:
    std::string& source_;
    std::string& target_;
    DECLARE_RESPONSE_TABLE(TFonConvertDialog);
};

// Modeless while the entries are converted.
class TConvertStatusDialog : public TCenterDialog {
public:
    explicit TConvertStatusDialog(TWindow* parent);
    TMeterControl* Meter() { return meter_; }

private:
    TMeterControl* meter_;
};

class TFonConvertUi : public TFonConvertHost {
public:
    explicit TFonConvertUi(TWindow* owner) : owner_(owner) {}
    ~TFonConvertUi() override;
    void Error(const std::string& text) override;
    TExistingTarget AskExisting(const std::string& target, bool append) override;
    void Begin(const std::string& source, const std::string& target,
               const std::string& label) override;
    void Progress(int percent) override;
    void End() override;

private:
    TWindow* owner_;
    TConvertStatusDialog* status_ = nullptr;
};

} // namespace qdc
