// Define Text Variable: asks the user for the value of a RIPscrip text variable.
#pragma once
#include <string>

#include "app/dialog_base.h"

class TEdit;

class TDefineDialog : public TCenterDialog {
public:
    // The answer starts as given and is at most width characters; it holds the user's
    // text after OK.
    TDefineDialog(TWindow* parent, std::string question, std::string& answer, int width,
                  bool emptyAllowed);
    void SetupWindow() override;
    bool CanClose() override;

private:
    std::string question_;
    std::string& answer_;
    bool emptyAllowed_;
    TEdit* edit_;
};

// Runs the dialog; false when cancelled (the answer is then as it was).
bool RunRipDefineDialog(TWindow* parent, const std::string& question, std::string& answer,
                        int width, bool emptyAllowed);
