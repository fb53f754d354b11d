/*
 * Runs the phonebook's dialogs for deleting, finding, sorting, printing and grouping entries, and
 * reports print failures. The dialogs read their starting values from the book, the find data or a
 * caller's object in SetupWindow, and write the user's answers back there in their command
 * handlers. Sort and print share a base with two lists, the possible fields and the chosen ones,
 * which it turns into a packed array of field numbers for the book header. The group list looks
 * groups up by name and opens the edit dialog on a copy, which goes to the group file after OK.
 * Group members are display positions, so rows and positions have to stay in step.
 */
#include "phonebook/phone_dialogs.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/bor_printer.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "phonebook/phone_printout.h"
#include "phonebook/phone_window.h"
#include "platform/ui/controls.h"

namespace {
constexpr uint16_t kTemplateDelete = 106, kTemplateFind = 144, kTemplatePrint = 141;
constexpr uint16_t kTemplateSort = 142, kTemplateGroups = 139, kTemplateGroupEdit = 140;
constexpr int32_t kHelpGroups = 564, kHelpGroupEdit = 563;
constexpr uint16_t kStrDeleteGroup = 852, kStrDeleteGroups = 853, kStrQuestion = 506;
constexpr uint16_t kStrNoName = 830, kStrNoMembers = 831, kStrGroupExists = 832, kStrWarning = 528;
constexpr int32_t kHelpFind = 562, kHelpPrint = 542, kHelpSort = 552;
constexpr uint16_t kStrNoFields = 829, kStrError = 502;
constexpr uint16_t kStrPageTooSmall = 9522, kStrPrintFailed = 9523;
// Field titles are consecutive strings: the title of field f is string 25 + f, so field 0 uses 25
// and field 3 uses 28.
constexpr uint16_t kStrFirstFieldTitle = 25;
constexpr int kIdClose = 10;

void SetCheck(TDialog& d, int id, uint16_t state) {
    d.SendDlgItemMessage(id, BM_SETCHECK, state);
}
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneDeleteDialog, TCenterDialog)
    EV_COMMAND(IDYES, CmYes),
    EV_COMMAND(900, CmYesToAll),
    EV_COMMAND(IDNO, CmNo),
END_RESPONSE_TABLE;
// clang-format on

TPhoneDeleteDialog::TPhoneDeleteDialog(TWindow* parent, const TPhoneEntry& entry, uint16_t* choice)
    : TCenterDialog(parent, kTemplateDelete), entry_(entry), choice_(choice) {}

// The incoming choice_[1] selects the starting button: nonzero checks 103, zero checks 101.
// choice_[0] is not read here, it is an output of End.
void TPhoneDeleteDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetDlgItemText(100, FieldString(entry_.SYSTEMNAME).c_str());
    SetCheck(*this, 101, choice_[1] ? BST_UNCHECKED : BST_CHECKED);
    SetCheck(*this, 103, choice_[1] ? BST_CHECKED : BST_UNCHECKED);
}

// Reads both buttons into the caller's array before the window closes, while the controls still
// exist. choice_ must point to at least two elements that outlive the dialog.
void TPhoneDeleteDialog::End(int id) {
    choice_[0] = (SendDlgItemMessage(101, BM_GETCHECK) == BST_CHECKED) ? 1 : 0;
    choice_[1] = (SendDlgItemMessage(103, BM_GETCHECK) == BST_CHECKED) ? 1 : 0;
    CloseWindow(id);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneFindDialog, TCloseDialog)
    EV_COMMAND(104, CmFindNext),
    EV_COMMAND(106, CmTagAll),
    EV_COMMAND(kIdClose, CmClose),
    EV_CHILD_NOTIFY(102, EN_CHANGE, TextChanged),
END_RESPONSE_TABLE;
// clang-format on

TPhoneFindDialog::TPhoneFindDialog(TPhoneWindow* window)
    : TCloseDialog(window, kTemplateFind, kHelpFind), window_(window) {
    // No pointer is kept because the parent window passed as this owns the control. The length is
    // the size of the find data's text buffer, terminator included.
    new TEdit(this, 102, sizeof window->FindData().text);
}

// After CmClose window_ is null and nothing is done here. The comparison with FindDialog() keeps a
// dying dialog from clearing the window's pointer to a different one.
TPhoneFindDialog::~TPhoneFindDialog() {
    if (window_ && window_->FindDialog() == this)
        window_->ForgetFindDialog();
}

void TPhoneFindDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    const TPhoneFindData& d = window_->FindData();
    // One less than the buffer, so that typed text still leaves room for the terminator.
    SendDlgItemMessage(102, EM_LIMITTEXT, sizeof d.text - 1, 0);
    SetDlgItemText(102, d.text);
    SetCheck(*this, 111, d.backward ? BST_UNCHECKED : BST_CHECKED);
    SetCheck(*this, 112, d.backward ? BST_CHECKED : BST_UNCHECKED);
    EnableButtons();
}

// Copies the controls into the window's find data, which Find then uses and the next find dialog
// starts from. Clearing the buffer first and copying at most its size less one keeps the text
// terminated. forward is derived from backward, so the two are opposites.
void TPhoneFindDialog::ReadData() {
    TPhoneFindData& d = window_->FindData();
    const std::string text = GetDlgItemText(102);
    std::memset(d.text, 0, sizeof d.text);
    std::strncpy(d.text, text.c_str(), sizeof d.text - 1);
    d.backward = (SendDlgItemMessage(112, BM_GETCHECK) == BST_CHECKED) ? 1 : 0;
    d.forward = d.backward ? 0 : 1;
}

// With no text there is nothing to search for: 104 and 106 are disabled and Close becomes the
// default button. With text, 104 takes the default style back. The final 1 in the style messages
// requests a redraw.
void TPhoneFindDialog::EnableButtons() {
    const bool any = !GetDlgItemText(102).empty();
    ::EnableWindow(GetDlgItem(104), any);
    ::EnableWindow(GetDlgItem(106), any);
    SendDlgItemMessage(104, BM_SETSTYLE, any ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
    SendDlgItemMessage(kIdClose, BM_SETSTYLE, any ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON, 1);
}

void TPhoneFindDialog::TextChanged() {
    EnableButtons();
}

// The search text and direction reach Find through the window's find data, not as arguments, so
// ReadData has to run first. CmTagAll does the same but passes true.
void TPhoneFindDialog::CmFindNext() {
    if (!window_)
        return;
    ReadData();
    window_->Find(false);
}

void TPhoneFindDialog::CmTagAll() {
    if (!window_)
        return;
    ReadData();
    window_->Find(true);
}

// Saves the text and direction, then detaches from the window before destroying itself. With
// window_ null, neither the destructor nor a late command touches the window again.
void TPhoneFindDialog::CmClose() {
    if (window_) {
        ReadData();
        window_->ForgetFindDialog();
        window_ = nullptr;
    }
    Destroy(kIdClose);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFieldSelectDialog, TCloseDialog)
    EV_COMMAND(150, CmAdd),
    EV_CHILD_NOTIFY(110, LBN_DBLCLK, CmAdd),
    EV_COMMAND(151, CmRemove),
    EV_CHILD_NOTIFY(111, LBN_DBLCLK, CmRemove),
    EV_COMMAND(152, CmUp),
    EV_COMMAND(153, CmDown),
    EV_COMMAND(kIdClose, CmClose),
END_RESPONSE_TABLE;
// clang-format on

TFieldSelectDialog::TFieldSelectDialog(TWindow* parent, uint16_t resId, int32_t helpContext,
                                       int16_t* slots)
    : TCloseDialog(parent, resId, helpContext), slots_(slots) {
    all_ = new TListBox(this, 110);
    chosen_ = new TListBox(this, 111);
}

void TFieldSelectDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    // Row f has to stay field f, because CmAdd takes the selected row number as the field number;
    // this list must therefore keep insertion order. kPrintFields also fits the sort list: in the
    // header both arrays span 34 bytes (21 to 55 and 55 to 89), or 17 fields.
    for (int f = 0; f < kPrintFields; ++f)
        all_->AddString(LoadResString(uint16_t(kStrFirstFieldTitle + f)));
    for (int i = 0; i < kPrintFields; ++i) {
        const int f = slots_[i];
        // Unused slots (-1) and numbers out of range are skipped, which closes gaps: slots 3, -1,
        // 5 show as two rows and are stored back as 3, 5, -1.
        if (f < 0 || f >= kPrintFields)
            continue;
        const int at = chosen_->AddString(LoadResString(uint16_t(kStrFirstFieldTitle + f)));
        chosen_->SetItemData(at, f);
    }
}

// A field already chosen, recognised by its title, is not added again. This keeps the chosen rows
// within the number of slots. The field number travels as item data because a chosen row's
// position says nothing about its field.
void TFieldSelectDialog::CmAdd() {
    const int f = all_->GetSelIndex();
    if (f < 0)
        return;
    const std::string title = all_->GetString(f);
    for (int i = 0; i < chosen_->GetCount(); ++i)
        if (chosen_->GetString(i) == title)
            return;
    const int at = chosen_->AddString(title.c_str());
    chosen_->SetItemData(at, f);
}

void TFieldSelectDialog::CmRemove() {
    const int sel = chosen_->GetSelIndex();
    if (sel >= 0)
        chosen_->SendMessage(LB_DELETESTRING, WPARAM(sel));
}

// Moves the selected row by deleting and reinserting it; title and item data are fetched first
// because deletion discards them. The target needs no adjustment after the deletion: with rows A,
// B, C, moving B by 1 leaves A, C and inserts at 2, giving A, C, B. A move past either end does
// nothing. Reselecting the row lets the user press the button repeatedly.
void TFieldSelectDialog::Move(int delta) {
    const int sel = chosen_->GetSelIndex();
    const int other = sel + delta;
    if (sel < 0 || other < 0 || other >= chosen_->GetCount())
        return;
    const std::string title = chosen_->GetString(sel);
    const LPARAM data = chosen_->GetItemData(sel);
    chosen_->SendMessage(LB_DELETESTRING, WPARAM(sel));
    chosen_->InsertString(title.c_str(), other);
    chosen_->SetItemData(other, data);
    chosen_->SetSelIndex(other);
}

void TFieldSelectDialog::CmUp() {
    Move(-1);
}

void TFieldSelectDialog::CmDown() {
    Move(1);
}

// Writes the whole slot array, chosen fields first and -1 after them, and returns the number
// chosen. Rows for fields 4 and 0 give 4, 0, -1 and so on, with result 2. The order of the rows is
// the order of the fields.
int TFieldSelectDialog::StoreFields() {
    const int n = chosen_->GetCount();
    for (int i = 0; i < kPrintFields; ++i)
        slots_[i] = i < n ? int16_t(chosen_->GetItemData(i)) : int16_t(-1);
    return n;
}

void TFieldSelectDialog::CmClose() {
    StoreFields();
    CloseWindow(kIdClose);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneSortDialog, TFieldSelectDialog)
    EV_COMMAND(106, CmSort),
    EV_COMMAND(kIdClose, CmClose),
END_RESPONSE_TABLE;
// clang-format on

TPhoneSortDialog::TPhoneSortDialog(TWindow* parent, TPhoneBook& book)
    : TFieldSelectDialog(parent, kTemplateSort, kHelpSort, slots_), book_(book) {
    // The base constructor received the address of slots_ before it held values, and merely stored
    // it. It has to be filled here, before SetupWindow reads it.
    std::memcpy(slots_, book.Header().sortFields, sizeof slots_);
}

void TPhoneSortDialog::SetupWindow() {
    TFieldSelectDialog::SetupWindow();
    const bool ascending = book_.Header().ascending != 0;
    SetCheck(*this, 101, ascending ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(*this, 102, ascending ? BST_UNCHECKED : BST_CHECKED);
}

// Changes the header in memory; TPhoneBook::Close writes it to the file.
void TPhoneSortDialog::StoreDirection() {
    book_.Header().ascending = SendDlgItemMessage(101, BM_GETCHECK) == BST_CHECKED ? 1 : 0;
}

// Keeps the field list and direction for later without sorting the book now.
void TPhoneSortDialog::CmClose() {
    StoreFields();
    std::memcpy(book_.Header().sortFields, slots_, sizeof slots_);
    StoreDirection();
    CloseWindow(kIdClose);
}

// The header takes the field list before the empty check, so an empty list also replaces the saved
// one while the dialog stays open. StoreFields packs the fields to the front, so the first n slots
// are exactly those to sort by.
void TPhoneSortDialog::CmSort() {
    const int n = StoreFields();
    std::memcpy(book_.Header().sortFields, slots_, sizeof slots_);
    if (n == 0) {
        ShowMessageBox(this, LoadResString(kStrNoFields), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    StoreDirection();
    SetCursorShape(1);
    book_.SortPhoneBook(slots_, n, book_.Header().ascending);
    SetCursorShape(0);
    // Ends with 1, not kIdClose, so the result tells a sort from a plain close.
    CloseWindow(1);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TGroupDialog, TCloseDialog)
    EV_COMMAND(102, CmAdd),
    EV_COMMAND(103, CmRevise),
    EV_CHILD_NOTIFY(108, LBN_DBLCLK, CmRevise),
    EV_COMMAND(104, CmDelete),
    EV_COMMAND(105, CmTag),
    EV_COMMAND(106, CmDial),
END_RESPONSE_TABLE;
// clang-format on

TGroupDialog::TGroupDialog(TWindow* parent, TPhoneBook& book)
    : TCloseDialog(parent, kTemplateGroups, kHelpGroups), book_(book) {
    groups_ = new TListBox(this, 108);
}

// A group that cannot be read gets no row, so a row number is not necessarily a group number. The
// handlers therefore find a group by the name in its row.
void TGroupDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    TGroupBook& file = book_.Groups();
    for (int k = 0; k < file.Count(); ++k) {
        TPhoneGroup g;
        if (file.ReadGroup(k, g))
            groups_->AddString(g.Name().c_str());
    }
}

std::vector<int> TGroupDialog::Selected() {
    return groups_->GetSelIndexes();
}

// The edit dialog fills group through a reference. A row is added after AddGroup succeeds, so the
// list does not show a group that was not stored.
void TGroupDialog::CmAdd() {
    TPhoneGroup group;
    if (TGroupEditDialog(this, book_, group).Execute() != IDOK)
        return;
    if (book_.Groups().AddGroup(group))
        groups_->AddString(group.Name().c_str());
}

// Edits the selected groups one after another; cancelling one moves on to the next. A renamed row
// is replaced at the same position, so the row numbers collected at the start stay valid for the
// remaining groups.
void TGroupDialog::CmRevise() {
    for (int item : Selected()) {
        const std::string name = groups_->GetString(item);
        const int k = book_.Groups().FindGroup(name);
        TPhoneGroup group;
        if (k < 0 || !book_.Groups().ReadGroup(k, group))
            continue;
        if (TGroupEditDialog(this, book_, group).Execute() != IDOK)
            continue;
        book_.Groups().WriteGroup(k, group);
        if (strcasecmp(group.Name().c_str(), name.c_str()) != 0) {
            groups_->SendMessage(LB_DELETESTRING, WPARAM(item));
            groups_->InsertString(group.Name().c_str(), item);
        }
    }
}

void TGroupDialog::CmDelete() {
    const std::vector<int> items = Selected();
    if (items.empty())
        return;
    const uint16_t question = items.size() == 1 ? kStrDeleteGroup : kStrDeleteGroups;
    if (ShowMessageBox(this, LoadResString(question), LoadResString(kStrQuestion),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Goes from the last row to the first because a deletion shifts the rows below it: with rows 1
    // and 3 selected, removing 1 first would turn 3 into 2. The name is read before its row
    // disappears.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const std::string name = groups_->GetString(*it);
        groups_->SendMessage(LB_DELETESTRING, WPARAM(*it));
        book_.Groups().DeleteGroup(name);
    }
}

// Replaces the book's tag set with the first selected group, even when several are selected, and
// closes with endId. Without a selection or a readable group the tag set is unchanged and the
// dialog stays open.
void TGroupDialog::TagFirst(int endId) {
    const std::vector<int> items = Selected();
    if (items.empty())
        return;
    const int k = book_.Groups().FindGroup(groups_->GetString(items.front()));
    TPhoneGroup group;
    if (k < 0 || !book_.Groups().ReadGroup(k, group))
        return;
    book_.TagSet() = group;
    CloseWindow(endId);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TGroupEditDialog, THelpDialog)
    EV_COMMAND(105, CmAdd),
    EV_CHILD_NOTIFY(110, LBN_DBLCLK, CmAdd),
    EV_COMMAND(106, CmRemove),
    EV_CHILD_NOTIFY(103, LBN_DBLCLK, CmRemove),
    EV_COMMAND(107, CmClear),
    EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;
// clang-format on

TGroupEditDialog::TGroupEditDialog(TWindow* parent, TPhoneBook& book, TPhoneGroup& group)
    : THelpDialog(parent, kTemplateGroupEdit, kHelpGroupEdit), book_(book), group_(group),
      oldName_(group.Name()) {
    // Adding and removing members changes the caller's group_ at once, even if the user then
    // cancels. The callers here pass a local copy and drop it unless the result is IDOK.
    entries_ = new TListBox(this, 110);
    members_ = new TListBox(this, 103);
}

void TGroupEditDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    SendDlgItemMessage(102, EM_LIMITTEXT, sizeof group_.name - 1, 0);
    SetDlgItemText(102, group_.Name().c_str());
    SetCheck(*this, 104, group_.continuous ? BST_CHECKED : BST_UNCHECKED);
    // An entry that cannot be read still gets a row, with an empty name, so that row p stays
    // display position p. Member rows are fewer and carry the position as item data: members 2 and
    // 5 sit in rows 0 and 1 with data 2 and 5.
    for (int p = 0; p < book_.Count(); ++p) {
        const TPhoneEntry* e = book_.EntryAt(p);
        const std::string name = e ? FieldString(e->SYSTEMNAME) : std::string();
        entries_->AddString(name.c_str());
        if (group_.IsMember(p)) {
            const int at = members_->AddString(name.c_str());
            members_->SetItemData(at, p);
        }
    }
}

std::vector<int> TGroupEditDialog::SelectedOf(TListBox& list) {
    return list.GetSelIndexes();
}

// The selected row number is used directly as the display position. Skipping existing members
// keeps one member row per position.
void TGroupEditDialog::CmAdd() {
    for (int p : SelectedOf(*entries_)) {
        if (group_.IsMember(p))
            continue;
        group_.AddMember(p);
        const int at = members_->AddString(entries_->GetString(p).c_str());
        members_->SetItemData(at, p);
    }
}

// Works backwards so that the remaining row numbers stay valid, and reads the position from the
// item data before the row is deleted.
void TGroupEditDialog::CmRemove() {
    const std::vector<int> items = SelectedOf(*members_);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        group_.RemoveMember(int(members_->GetItemData(*it)));
        members_->SendMessage(LB_DELETESTRING, WPARAM(*it));
    }
}

void TGroupEditDialog::CmClear() {
    group_.ClearMembers();
    members_->ClearList();
}

// Reports the first problem found and stays open; the name is set again on the next OK. The
// duplicate check applies when the name differs from the old one beyond letter case, since a group
// being revised would otherwise find itself. Changing "Work" to "WORK" passes, but changing it to
// an existing "Home" is refused.
void TGroupEditDialog::CmOk() {
    const std::string name = GetDlgItemText(102);
    group_.SetName(name);
    group_.continuous = SendDlgItemMessage(104, BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    uint16_t problem = 0;
    if (name.empty())
        problem = kStrNoName;
    else if (members_->GetCount() == 0)
        problem = kStrNoMembers;
    else if (strcasecmp(name.c_str(), oldName_.c_str()) != 0 && book_.Groups().FindGroup(name) >= 0)
        problem = kStrGroupExists;
    if (problem) {
        ShowMessageBox(this, LoadResString(problem), LoadResString(kStrWarning),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CloseWindow(IDOK);
}

// True when the printer reports success and the page was large enough. The printout's own flag is
// checked separately because Print can return true even though the page was too small.
bool PrintPhoneBook(TWindow* parent, TPrinter& printer, TPhonePrintout& printout, bool prompt) {
    const bool printed = printer.Print(parent, printout, prompt);
    if (printed && printout.PageTooSmall()) {
        ShowMessageBox(parent, LoadResString(kStrPageTooSmall), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Error 1 returns false without a message; other failures are shown to the user.
    if (!printed && printer.GetError() != 1)
        ShowMessageBox(parent, LoadResString(kStrPrintFailed), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
    return printed;
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhonePrintDialog, TFieldSelectDialog)
    EV_COMMAND(109, CmPrint),
    EV_COMMAND(kIdClose, CmClose),
END_RESPONSE_TABLE;
// clang-format on

TPhonePrintDialog::TPhonePrintDialog(TWindow* parent, TPhoneBook& book)
    : TFieldSelectDialog(parent, kTemplatePrint, kHelpPrint, slots_), book_(book) {
    std::memcpy(slots_, book.Header().printFields, sizeof slots_);
}

// The chosen fields go into the header before printing, so they are kept when the print fails. The
// printout gets the full array, with -1 in the unused slots. If printing fails the dialog stays
// open for another try.
void TPhonePrintDialog::CmPrint() {
    const int n = StoreFields();
    std::memcpy(book_.Header().printFields, slots_, sizeof slots_);
    if (n == 0) {
        ShowMessageBox(this, LoadResString(kStrNoFields), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TPhonePrintout printout(book_, slots_, kPrintFields);
    if (!Printer() || !PrintPhoneBook(this, *Printer(), printout, true))
        return;
    CloseWindow(IDOK);
}
