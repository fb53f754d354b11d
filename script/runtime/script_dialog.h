// The script's own dialogs (DIALOGBOX): a dialog block of the image shown as a modal dialog
// whose controls exchange their values with the script's dialog record, and whose controls
// run the script's routines while it stays open. The routines run in slices from the
// dialog's timer, so the window stays alive whatever the routine does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/dialog_template.h"

class TScriptExecutor;
class TWindow;
class TScriptDialog;

// The dialogs a script has open, innermost last; the window side of a script's host.
class TScriptDialogs {
public:
    // owner: the window a dialog opened outside any other goes over (null: none).
    explicit TScriptDialogs(std::function<TWindow*()> owner) : owner_(std::move(owner)) {}

    // RUNDIALOG: shows the block's dialog on the record at recordOffset and gives the value
    // it ended with. A block that does not read stops the script naming it.
    bool Run(TScriptExecutor& x, std::string_view block, int32_t recordOffset, int32_t& result);
    // A dialog routine returned (its LEAVE).
    void RoutineDone(int32_t result);
    // ADDCOMBOBOXITEM and ADDLISTBOXITEM: the dialog is the number its record holds in
    // HWINDOW; a number no open dialog has is ignored.
    void AddItem(int32_t dialog, int32_t controlId, const std::string& text, bool comboBox);
    // The innermost dialog (the parent of a script's message box), else the owner.
    TWindow* Current() const;
    size_t Open() const { return open_.size(); }

private:
    std::function<TWindow*()> owner_;
    std::vector<TScriptDialog*> open_;
    int16_t nextNumber_ = 1;
};
