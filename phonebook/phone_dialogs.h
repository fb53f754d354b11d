// The smaller dialogs of the phonebook window: deleting an entry, finding text, and the
// choice of the fields to print.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "phonebook/phone_book.h"

class TListBox;
class TPhonePrintout;
class TPrinter;
class TPhoneWindow;

// "Delete Phonebook Entry": ends with Yes (6), Yes To All (900), No (7) or Cancel (2);
// choice[1] is 1 when only the attached fax is to go.
class TPhoneDeleteDialog : public TCenterDialog {
public:
    TPhoneDeleteDialog(TWindow* parent, const TPhoneEntry& entry, uint16_t* choice);
    void SetupWindow() override;
    void CmYes() { End(IDYES); }
    void CmYesToAll() { End(900); }
    void CmNo() { End(IDNO); }
    const char* GetClassName() override { return "TPhoneDeleteDialog"; }

private:
    void End(int id);
    const TPhoneEntry& entry_;
    uint16_t* choice_;
    DECLARE_RESPONSE_TABLE(TPhoneDeleteDialog);
};

// "Find Phonebook Entry", modeless: its data is the window's find data.
class TPhoneFindDialog : public TCloseDialog {
public:
    explicit TPhoneFindDialog(TPhoneWindow* window);
    ~TPhoneFindDialog() override;
    void SetupWindow() override;
    void CmFindNext();
    void CmTagAll();
    void CmClose();
    void TextChanged();
    // The window goes first: the dialog no longer tells it anything.
    void ForgetWindow() { window_ = nullptr; }
    const char* GetClassName() override { return "TPhoneFindDialog"; }

private:
    void ReadData();
    void EnableButtons();
    TPhoneWindow* window_;
    DECLARE_RESPONSE_TABLE(TPhoneFindDialog);
};

// The choice of fields of the sort and print dialogs: all 17 fields on the left, the
// chosen ones in order on the right, kept in a 17-slot list (-1 for an unused slot).
class TFieldSelectDialog : public TCloseDialog {
public:
    TFieldSelectDialog(TWindow* parent, uint16_t resId, int32_t helpContext, int16_t* slots);
    void SetupWindow() override;
    void CmAdd();
    void CmRemove();
    void CmUp();
    void CmDown();
    void CmClose();
    // Writes the chosen fields into the slots; their number.
    int StoreFields();

protected:
    void Move(int delta);
    TListBox* all_;
    TListBox* chosen_;
    int16_t* slots_;
    DECLARE_RESPONSE_TABLE(TFieldSelectDialog);
};

// "Sort Phonebook": the sort fields and direction; sorting ends it with 1.
class TPhoneSortDialog : public TFieldSelectDialog {
public:
    TPhoneSortDialog(TWindow* parent, TPhoneBook& book);
    void SetupWindow() override;
    void CmSort();
    void CmClose();
    const char* GetClassName() override { return "TPhoneSortDialog"; }

private:
    void StoreDirection();
    TPhoneBook& book_;
    int16_t slots_[kSortFields];
    DECLARE_RESPONSE_TABLE(TPhoneSortDialog);
};

// "Edit Groups": the groups of the phonebook's group file. Tag (105) and Dial (106) copy
// the first selected group into the tag set and end the dialog with their id.
class TGroupDialog : public TCloseDialog {
public:
    TGroupDialog(TWindow* parent, TPhoneBook& book);
    void SetupWindow() override;
    void CmAdd();
    void CmRevise();
    void CmDelete();
    void CmTag() { TagFirst(105); }
    void CmDial() { TagFirst(106); }
    const char* GetClassName() override { return "TGroupDialog"; }

private:
    std::vector<int> Selected();
    void TagFirst(int endId);
    TPhoneBook& book_;
    TListBox* groups_;
    DECLARE_RESPONSE_TABLE(TGroupDialog);
};

// "Edit Group": a group's name, its continuous flag and its members.
class TGroupEditDialog : public THelpDialog {
public:
    TGroupEditDialog(TWindow* parent, TPhoneBook& book, TPhoneGroup& group);
    void SetupWindow() override;
    void CmAdd();
    void CmRemove();
    void CmClear();
    void CmOk();
    const char* GetClassName() override { return "TGroupEditDialog"; }

private:
    std::vector<int> SelectedOf(TListBox& list);
    TPhoneBook& book_;
    TPhoneGroup& group_;
    const std::string oldName_;
    TListBox* entries_;
    TListBox* members_;
    DECLARE_RESPONSE_TABLE(TGroupEditDialog);
};

// Prints the printout, telling the user when it could not be printed (a page of fewer than
// two lines, a printer that failed); false then, and when the dialog was cancelled.
bool PrintPhoneBook(TWindow* parent, TPrinter& printer, TPhonePrintout& printout, bool prompt);

// "Print Phonebook": prints the phonebook with the chosen print fields.
class TPhonePrintDialog : public TFieldSelectDialog {
public:
    TPhonePrintDialog(TWindow* parent, TPhoneBook& book);
    void CmPrint();
    const char* GetClassName() override { return "TPhonePrintDialog"; }

private:
    TPhoneBook& book_;
    int16_t slots_[kPrintFields];
    DECLARE_RESPONSE_TABLE(TPhonePrintDialog);
};
