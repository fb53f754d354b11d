// Question: the pick list of a RIPscrip host command.
#pragma once
#include <string>
#include <vector>

#include "app/dialog_base.h"

class TListBox;

class TRipPickDialog : public TCenterDialog {
public:
    // chosen holds the picked label's index after OK.
    TRipPickDialog(TWindow* parent, std::string question, std::vector<std::string> labels,
                   bool noCancel, int& chosen);
    void SetupWindow() override;
    bool CanClose() override;
    void EvListDblClk();

private:
    std::string question_;
    std::vector<std::string> labels_;
    bool noCancel_;
    int& chosen_;
    TListBox* list_;
    DECLARE_RESPONSE_TABLE(TRipPickDialog);
};

// The index of the label chosen, -1 when cancelled.
int RunRipPickDialog(TWindow* parent, const std::string& question,
                     const std::vector<std::string>& labels, bool noCancel);
