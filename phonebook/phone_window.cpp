/*
 * Runs the phonebook window: a frame with menu and button bar around a client that carries out the
 * commands on one phonebook and shows it through an exchangeable view. View, book and tag set
 * refer to entries by display position, so commands that move entries reload the view and reset
 * CurrentEntry afterwards. The selection is copied into the book's tag set before a view or the
 * window goes away and before dialing, and back when a new view appears. Dialing itself is left to
 * an exchangeable TDialRequest. At most one frame is open at a time, and a closed one is kept
 * until the next is made.
 */
#include "phonebook/phone_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

#include "app/bor_common_dialogs.h"
#include "app/bor_printer.h"
#include "app/device_binding.h"
#include "app/dialog_base.h"
#include "app/numeric_dialog.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/shell_client.h"
#include "app/window_position.h"
#include "phonebook/entry_dialog.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_dialogs.h"
#include "phonebook/phone_views.h"
#include "phonebook/phone_window_dial.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gadgets.h"
#include "ports/zwqdc.h"
#include "terminal/quicklearn.h"

namespace {

constexpr uint16_t kMenuPhonebook = 101;
constexpr uint16_t kHelpPhonebook = 530;
constexpr uint16_t kStrTitle = 554, kStrAddCaption = 555, kStrInsertCaption = 556;
constexpr uint16_t kStrOpenTitle = 557, kStrOpenFilter = 415;
constexpr uint16_t kStrPacked = 3015, kStrPackError = 833, kStrPasteWhere = 850;
constexpr uint16_t kStrOpenError = 834, kStrNoTags = 835, kStrNoMatch = 836;
constexpr uint16_t kStrDeviceMissing = 837, kStrDeviceCaption = 559;
constexpr uint16_t kStrGotoCaption = 553, kStrGotoPrompt = 3016;
constexpr uint16_t kStrError = 502, kStrStatus = 552;
constexpr uint16_t kStrWriteFailed = 9520, kStrNoDialer = 9521;
constexpr const char* kPositionKey = "Phonebook";

// The open frame or null; while it is set, OpenPhoneWindow makes no second one.
TPhoneFrameWindow* gFrame = nullptr;
// A frame whose window was destroyed, deleted when the next one is made.
TPhoneFrameWindow* gClosedFrame = nullptr;

// Filled only when the program has no phonebook yet. It owns the book beyond the life of any
// window, since SetProgramPhoneBook is given just the plain pointer.
std::unique_ptr<TPhoneBook> gOwnBook;

// The last dot counts only if no slash follows it: "OLD.FON" matches, while "lists.d/fon" has its
// dot in the folder name and does not.
bool IsFonFile(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.find('/', dot) == std::string::npos &&
           strcasecmp(name.c_str() + dot + 1, "fon") == 0;
}

} // namespace

TIconHandle DefaultEntryIcon() {
    return IconFromFile(ProgramDataFolder() + "/boardico.dll", 0);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneWindow, TWindow)
    EV_WM_SIZE,
    EV_COMMAND(101, CmOpen),
    EV_COMMAND(105, CmPack),
    EV_COMMAND(102, CmPrint),
    EV_COMMAND_ENABLE(102, CeEntries),
    EV_COMMAND(104, CmPrintSetup),
    EV_COMMAND(103, CmExit),
    EV_COMMAND(201, CmCut),
    EV_COMMAND_ENABLE(201, CeSelection),
    EV_COMMAND(202, CmCopy),
    EV_COMMAND_ENABLE(202, CeSelection),
    EV_COMMAND(203, CmPaste),
    EV_COMMAND_ENABLE(203, CeClipboard),
    EV_COMMAND(204, CmAppend),
    EV_COMMAND_ENABLE(204, CeClipboard),
    EV_COMMAND(205, CmAddEntry),
    EV_COMMAND_ENABLE(205, CeNotFull),
    EV_COMMAND(206, CmInsertEntry),
    EV_COMMAND_ENABLE(206, CeNotFull),
    EV_COMMAND(207, CmDeleteEntry),
    EV_COMMAND_ENABLE(207, CeSelection),
    EV_COMMAND(208, CmRevise),
    EV_COMMAND_ENABLE(208, CeSelection),
    EV_COMMAND(210, CmGroup),
    EV_COMMAND_ENABLE(210, CeEntries),
    EV_COMMAND(211, CmSort),
    EV_COMMAND_ENABLE(211, CeEntries),
    EV_COMMAND(301, CmFind),
    EV_COMMAND_ENABLE(301, CeEntries),
    EV_COMMAND(302, CmFindNext),
    EV_COMMAND_ENABLE(302, CeFindNext),
    EV_COMMAND(303, CmGotoEntry),
    EV_COMMAND_ENABLE(303, CeEntries),
    EV_COMMAND(401, CmDial),
    EV_COMMAND_ENABLE(401, CeDial),
    EV_COMMAND(402, CmManualDial),
    EV_COMMAND_AND_ID(501, CmView),
    EV_COMMAND_ENABLE(501, CeView),
    EV_COMMAND_AND_ID(502, CmView),
    EV_COMMAND_ENABLE(502, CeView),
    EV_COMMAND_AND_ID(503, CmView),
    EV_COMMAND_ENABLE(503, CeView),
    EV_COMMAND(600, CmHelpContents),
    EV_COMMAND(601, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TPhoneWindow::TPhoneWindow(TPhoneBook& book) : TWindow(nullptr), book_(book) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

TPhoneWindow::~TPhoneWindow() {
    // The find dialog holds on to this window and must let go of it before it is gone.
    if (findDialog_)
        findDialog_->ForgetWindow();
}

void TPhoneWindow::SetupWindow() {
    TWindow::SetupWindow();
    const UINT configured = Settings().Config.PhonebookView;
    // The setting stores the menu command of the view: 501 the plain list, 502 the icon grid, 503
    // the list with icons. Other values fall back to 501, which SetView then saves.
    SetView(configured >= 501 && configured <= 503 ? configured : 501);
    SetTitle();
}

void TPhoneWindow::SetTitle() {
    char title[400];
    std::snprintf(title, sizeof title, LoadResString(kStrTitle), book_.FileName().c_str());
    if (Parent())
        Parent()->SetCaption(title);
}

// Rebuilds the book's tag set from what is selected in the view and returns how many entries are
// tagged. With no view the set ends up empty and the result is 0.
int TPhoneWindow::TagsFromSelection() {
    TPhoneGroup& tags = book_.TagSet();
    // A view whose list is gone (the frame closing after Dial) keeps the tags it left: the
    // dialer reads them after the window has closed.
    if (view_ && !view_->List().IsCreated())
        return CountBits(tags.members, book_.Count());
    tags.ClearMembers();
    if (!view_)
        return 0;
    const std::vector<int> selected = view_->Selection();
    for (int p : selected)
        tags.AddMember(p);
    return int(selected.size());
}

void TPhoneWindow::SelectionFromTags() {
    if (!view_)
        return;
    // In one call: item by item, a long list would select in quadratic time.
    std::vector<int> tagged;
    for (int p = 0; p < book_.Count(); ++p)
        if (book_.TagSet().IsMember(p))
            tagged.push_back(p);
    view_->SelectOnly(tagged);
}

// Refills the list with one item per entry. The strings are empty because drawing goes by item
// index. Clearing drops the selection, so a caller that wants it back must call SelectionFromTags
// afterwards, as SetView does.
void TPhoneWindow::ReloadView() {
    if (!view_)
        return;
    TListBox& list = view_->List();
    list.ClearList();
    for (int p = 0; p < book_.Count(); ++p) {
        list.AddString("");
        list.SetItemData(p, p);
    }
    list.Invalidate();
}

void TPhoneWindow::SetView(UINT command) {
    if (command == viewCommand_)
        return;
    if (view_) {
        // Has to come before Destroy: the selection lives in the old list, and the tag set carries
        // it over to SelectionFromTags below.
        TagsFromSelection();
        view_->Destroy();
        delete view_;
        view_ = nullptr;
    }
    if (command == 502)
        view_ = new TPhoneIconView(this, book_);
    else
        view_ = new TPhoneListView(this, book_, command == 503);
    // Place and size go into Attr, where Create takes them from, with at least 1 by 1 for a client
    // area that is still empty.
    const TRect c = GetClientRect();
    view_->Attr.X = 0, view_->Attr.Y = 0;
    view_->Attr.W = std::max(c.Width(), 1), view_->Attr.H = std::max(c.Height(), 1);
    if (IsCreated())
        view_->Create();
    viewCommand_ = command;
    ReloadView();
    SelectionFromTags();
    // The configuration is written only when the choice differs from the stored one, so opening
    // the window with a valid setting saves nothing.
    if (Settings().Config.PhonebookView != command) {
        Settings().Config.PhonebookView = uint16_t(command);
        SaveConfig();
    }
}

void TPhoneWindow::EvSize(UINT sizeType, TSize size) {
    TWindow::EvSize(sizeType, size);
    if (view_ && view_->IsCreated())
        view_->MoveWindow(0, 0, size.cx, size.cy);
}

// Shows the book's write error, if there is one, and returns true. Loops that change several
// entries use the result to stop at the first failure instead of showing a message for each.
bool TPhoneWindow::ReportWriteFailure() {
    if (!book_.WriteFailed())
        return false;
    char text[600];
    std::snprintf(text, sizeof text, LoadResString(kStrWriteFailed), book_.ErrorText().c_str());
    ShowMessageBox(this, text, LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool TPhoneWindow::OpenBook(const std::string& chosen) {
    // Copied before opening, because the book's own file name may change with the attempt.
    const std::string previous = book_.FileName();
    std::string name = chosen;
    if (IsFonFile(name)) {
        // Replaces the three letters of the extension: "OLD.FON" is converted into "OLD.phn", and
        // that file is then opened in its place.
        const std::string target = name.substr(0, name.size() - 3) + "phn";
        if (!FonConvert(GetHandle(), name.c_str(), target.c_str(),
                        FieldString(Settings().Config.DefaultDevice).c_str(), 0))
            return false;
        name = target;
    }
    bool opened = book_.OpenPhoneBook(name) != 0;
    if (!opened) {
        // Reported before the previous book is opened again, while the error text still belongs to
        // the failed attempt. The result stays false even if the previous book comes back.
        ReportPhoneBookOpenFailure(this, book_);
        if (!previous.empty())
            book_.OpenPhoneBook(previous);
    }
    // Positions remembered from the old book mean nothing in the new one.
    CurrentEntry() = -1;
    lastHit_ = -1;
    ReloadView();
    SetTitle();
    if (opened) {
        CheckEntryDevices();
        // Records the book's own file name rather than the chosen one, so after a conversion the
        // script loads the converted book.
        if (auto& recorder = QuicklearnRecorder())
            recorder->WriteLine("LOADPHN \"%q\"", book_.FileName());
    }
    return opened;
}

void TPhoneWindow::CmOpen() {
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                LoadResString(kStrOpenFilter));
    data.FileName = book_.FileName();
    if (TBorFileOpenDialog(this, data, LoadResString(kStrOpenTitle)).Execute() != IDOK)
        return;
    OpenBook(data.FileName);
}

void TPhoneWindow::CmPack() {
    SetCursorShape(1);
    const bool ok = book_.PackPhoneBook() != 0;
    SetCursorShape(0);
    if (ok) {
        ShowMessageBox(this, LoadResString(kStrPacked), LoadResString(kStrStatus),
                       MB_OK | MB_ICONINFORMATION);
    } else {
        std::string text = LoadResString(kStrPackError);
        if (!book_.ErrorText().empty())
            text += "\n" + book_.ErrorText();
        ShowMessageBox(this, text.c_str(), LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
    }
    // Done whether or not the pack succeeded, so that the view shows what the book now holds.
    CurrentEntry() = -1;
    ReloadView();
}

void TPhoneWindow::CmPrint() {
    ExecDialog(new TPhonePrintDialog(this, book_));
}

void TPhoneWindow::CmPrintSetup() {
    if (Printer())
        Printer()->Setup(this);
}

void TPhoneWindow::CmExit() {
    if (Parent())
        Parent()->CloseWindow();
}

void TPhoneWindow::CmCopy() {
    if (!view_)
        return;
    // The pointers come from the book, so they are turned into text before anything can change it.
    std::vector<const TPhoneEntry*> entries;
    for (int p : view_->Selection())
        if (const TPhoneEntry* e = book_.EntryAt(p))
            entries.push_back(e);
    SetClipboardOemText(EntriesToClipboardText(entries));
}

void TPhoneWindow::CmCut() {
    CmCopy();
    // The entries are already on the clipboard, so they go without a question.
    DeleteSelected(false);
    CurrentEntry() = -1;
}

// Inserts the clipboard's entries one after another so that they keep their order: three entries
// pasted at position 5 become 5, 6 and 7, and the old 5 moves to 8. The first entry the book
// refuses ends the paste; those before it stay.
void TPhoneWindow::PasteAt(int position) {
    std::string text;
    if (!GetClipboardOemText(text))
        return;
    const TPasteResult pasted = ParseClipboardText(text);
    int at = position;
    for (const TPhoneEntry& e : pasted.entries) {
        if (book_.InsertEntry(e, at) < 0)
            break;
        ++at;
    }
    ReportWriteFailure();
    CurrentEntry() = -1;
    ReloadView();
}

void TPhoneWindow::CmPaste() {
    const int caret = view_ ? view_->Caret() : -1;
    // Pasting needs an existing entry to go in front of. In an empty book no caret passes this
    // test; CmAppend works there.
    if (caret < 0 || caret >= book_.Count()) {
        ShowMessageBox(this, LoadResString(kStrPasteWhere), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PasteAt(caret);
}

void TPhoneWindow::CmAppend() {
    PasteAt(book_.Count());
}

// Offers a preset entry in the dialog and inserts it at the position only after OK, so cancelling
// leaves the book alone.
void TPhoneWindow::NewEntry(int position, uint16_t captionId) {
    TPhoneEntry entry{};
    // Whatever device is the default when it dials, not the one that is the default now.
    std::snprintf(entry.DEVICE, sizeof entry.DEVICE, "%s", "-Default-");
    entry.EMULATION = 2;
    entry.PROTOCOL = 7;
    TPhoneEntryDialog dialog(this, book_, entry, LoadResString(captionId));
    if (dialog.Execute() != IDOK)
        return;
    if (book_.InsertEntry(entry, position) < 0) {
        ReportWriteFailure();
        return;
    }
    // Asked here as well, so that a failed write is shown even when the insert returned a
    // position.
    ReportWriteFailure();
    CurrentEntry() = -1;
    ReloadView();
    // Must follow ReloadView, which refills the list and with it loses the caret.
    view_->SetCaret(position);
}

void TPhoneWindow::CmAddEntry() {
    NewEntry(book_.Count(), kStrAddCaption);
}

void TPhoneWindow::CmInsertEntry() {
    const int caret = view_ ? view_->Caret() : -1;
    // Without a usable caret the new entry goes to the end, as with CmAddEntry.
    NewEntry(caret >= 0 && caret < book_.Count() ? caret : book_.Count(), kStrInsertCaption);
}

void TPhoneWindow::DeleteSelected(bool confirm) {
    if (!view_)
        return;
    std::vector<int> selected = view_->Selection();
    bool ask = confirm;
    // From the last position to the first, because each deletion moves the later entries down:
    // with 3 and 7 selected, deleting 3 first would turn 7 into 6 and the wrong entry would go.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        bool faxOnly = false;
        if (ask) {
            TPhoneEntry entry{};
            book_.GetEntry(*it, entry);
            uint16_t choice[2] = {1, 0};
            const int answer = TPhoneDeleteDialog(this, entry, choice).Execute();
            if (answer == IDCANCEL)
                break;
            if (answer == IDNO)
                continue;
            // The answer 900 deletes this entry and stops the questions for the rest.
            if (answer == 900)
                ask = false;
            // The dialog reports through the second element that only the entry's fax is to go and
            // the entry itself stays.
            faxOnly = choice[1] == 1;
        }
        if (faxOnly)
            book_.RemoveEntryFax(*it);
        else
            book_.DeleteEntry(*it);
        if (ReportWriteFailure())
            break;
    }
    // Also needed after a cancel, since entries handled before it may already be gone.
    ReloadView();
}

void TPhoneWindow::CmDeleteEntry() {
    DeleteSelected(true);
    CurrentEntry() = -1;
}

void TPhoneWindow::CmRevise() {
    if (!view_)
        return;
    // Cancelling one dialog moves on to the next selected entry; it does not end the command.
    for (int p : view_->Selection()) {
        TPhoneEntry entry{};
        if (!book_.GetEntry(p, entry))
            continue;
        TPhoneEntryDialog dialog(this, book_, entry, nullptr);
        if (dialog.Execute() != IDOK)
            continue;
        book_.PutEntry(p, entry);
        if (ReportWriteFailure())
            break;
        // The entry is replaced in its place, so a repaint is enough and the selection survives,
        // which a reload would drop.
        view_->List().Invalidate();
    }
}

void TPhoneWindow::CmGroup() {
    const int answer = ExecDialog(new TGroupDialog(this, book_));
    // Only 105 and 106 take the tag set over as the new selection; 106 dials it as well.
    if (answer != 105 && answer != 106)
        return;
    if (view_)
        view_->SelectAll(false);
    // Has to happen before CmDial, which rebuilds the tag set from the selection and would
    // otherwise dial what was selected before.
    SelectionFromTags();
    if (answer == 106)
        CmDial();
}

void TPhoneWindow::CmSort() {
    if (ExecDialog(new TPhoneSortDialog(this, book_)) != 1)
        return;
    ReportWriteFailure();
    CurrentEntry() = -1;
    ReloadView();
}

void TPhoneWindow::CmFind() {
    // One find dialog at a time. It is created and shown rather than executed, so the phonebook
    // stays usable beside it.
    if (findDialog_)
        return;
    findDialog_ = new TPhoneFindDialog(this);
    findDialog_->Create();
    findDialog_->Show(SW_SHOW);
}

void TPhoneWindow::CmFindNext() {
    Find(false);
}

// Goes once round the book from the entry next to the caret, in the chosen direction. Without
// tagAll it selects the first match and returns; with tagAll it collects the matches in the tag
// set and selects them together at the end.
bool TPhoneWindow::Find(bool tagAll) {
    const int count = book_.Count();
    if (!view_ || count == 0 || !find_.text[0])
        return false;
    const int step = find_.backward ? -1 : 1;
    const int caret = view_->Caret();
    // Adding count before the remainder keeps it from going negative. With 10 entries, forward
    // from 9 starts at 0 and backward from 0 at 9; with no caret, forward starts at 0 and backward
    // at 9.
    const int start = ((caret < 0 ? (step > 0 ? -1 : 0) : caret) + step + count) % count;
    const int previous = lastHit_;
    if (tagAll)
        book_.TagSet().ClearMembers();
    bool any = false;
    int p = start;
    // Tested at the end, so that the entry under the caret is looked at last and a book with a
    // single entry is still searched.
    do {
        TPhoneEntry entry{};
        if (book_.GetEntry(p, entry) && EntryMatches(entry, find_.text)) {
            any = true;
            if (!tagAll) {
                view_->SelectAll(false);
                view_->Select(p, true);
                view_->SetCaret(p);
                lastHit_ = p;
                return true;
            }
            book_.TagSet().AddMember(p);
        }
        p = (p + step + count) % count;
    } while (p != start);
    if (any) {
        SelectionFromTags();
        return true;
    }
    // The message box takes the focus, so the window that had it, which may be the find dialog,
    // gets it back.
    HWND focus = GetFocus();
    ShowMessageBox(this, LoadResString(kStrNoMatch), LoadResString(kStrStatus),
                   MB_OK | MB_ICONINFORMATION);
    if (focus)
        if (TWindow* w = TWindow::FromHandle(focus))
            w->SetFocus();
    lastHit_ = previous;
    return false;
}

void TPhoneWindow::CmGotoEntry() {
    // Entries are numbered from 1 on screen and from 0 in the book: the caret goes in plus one and
    // the answer comes back minus one.
    int32_t value = view_ && view_->Caret() >= 0 ? view_->Caret() + 1 : 1;
    TNumericDialog dialog(this, kHelpPhonebook, LoadResString(kStrGotoCaption),
                          LoadResString(kStrGotoPrompt), 1, book_.Count(), &value);
    if (dialog.Execute() != IDOK || !view_)
        return;
    view_->SelectAll(false);
    view_->Select(value - 1, true);
    view_->SetCaret(value - 1);
}

void TPhoneWindow::CmDial() {
    // Checked here and not only in CeDial, because double-clicks and the group dialog call this
    // directly, past the menu state.
    if (ShellClient() && !ShellClient()->SessionIdle())
        return;
    if (TagsFromSelection() == 0) {
        ShowMessageBox(this, LoadResString(kStrNoTags), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialer finds the entries to call in the book's tag set. The window closes only if the
    // request was taken; otherwise it stays open with its selection.
    if (DialRequest().DialTagged(this, book_))
        CmExit();
}

void TPhoneWindow::CmManualDial() {
    if (DialRequest().ManualDial(this))
        CmExit();
}

void TPhoneWindow::CmView(UINT command) {
    SetView(command);
}

void TPhoneWindow::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}

void TPhoneWindow::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

void TPhoneWindow::CeSelection(TCommandEnabler& ce) {
    // The list is asked only while its window exists, as the enabler can run when there is no view
    // or its list is gone.
    ce.Enable(view_ && view_->List().IsCreated() && view_->List().SendMessage(LB_GETSELCOUNT) > 0);
}

void TPhoneWindow::CeEntries(TCommandEnabler& ce) {
    ce.Enable(book_.Count() > 0);
}

void TPhoneWindow::CeClipboard(TCommandEnabler& ce) {
    ce.Enable(ClipboardHasText());
}

void TPhoneWindow::CeNotFull(TCommandEnabler& ce) {
    // With 4096 entries the book is full and both adding and inserting are disabled.
    ce.Enable(book_.Count() < kMaxPhoneEntries);
}

void TPhoneWindow::CeFindNext(TCommandEnabler& ce) {
    ce.Enable(find_.text[0] != 0);
}

void TPhoneWindow::CeDial(TCommandEnabler& ce) {
    CeSelection(ce);
    // Comes after CeSelection so that a busy session overrides its answer, even with entries
    // selected.
    if (ShellClient() && !ShellClient()->SessionIdle())
        ce.Enable(false);
}

void TPhoneWindow::CeView(TCommandEnabler& ce) {
    ce.SetCheck(ce.GetId() == viewCommand_ ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// Looks for entries whose device is not found and offers to put the default device in its place.
// Runs after a book is opened and after the window is first shown, so that its questions have a
// window to belong to.
void TPhoneWindow::CheckEntryDevices() {
    // Device names the user has chosen to replace throughout; further entries with such a name are
    // changed without asking.
    std::set<std::string> replaceAll;
    bool replaced = false;
    for (int p = 0; p < book_.Count(); ++p) {
        TPhoneEntry entry{};
        if (!book_.GetEntry(p, entry))
            continue;
        const std::string device = FieldString(entry.DEVICE);
        // The tokens always resolve, whatever the default device is.
        if (strcasecmp(device.c_str(), "-Default-") == 0 ||
            strcasecmp(device.c_str(), "-Current-") == 0 || FindDevice(device.c_str()) >= 0)
            continue;
        if (!replaceAll.count(device)) {
            char text[600];
            std::snprintf(text, sizeof text, LoadResString(kStrDeviceMissing),
                          FieldString(entry.SYSTEMNAME).c_str(), device.c_str(), device.c_str());
            const int answer =
                ShowMessageBox(this, text, LoadResString(kStrDeviceCaption), 6 | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                break;
            // No applies to this entry alone: the next one with the same missing device brings the
            // question again.
            if (answer == IDNO)
                continue;
            if (answer == 900)
                replaceAll.insert(device);
        }
        // Copies the whole field, so the setting must be at least as long as DEVICE; the last byte
        // is then set to NUL in case the name fills it.
        std::memcpy(entry.DEVICE, Settings().Config.DefaultDevice, sizeof entry.DEVICE);
        entry.DEVICE[sizeof entry.DEVICE - 1] = 0;
        book_.PutEntry(p, entry);
        replaced = true;
        if (ReportWriteFailure())
            break;
    }
    // One repaint at the end covers all the changed entries. No positions have moved, so the list
    // needs no reload.
    if (replaced && view_)
        view_->List().Invalidate();
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneFrameWindow, TDecoratedHelpFrame)
    EV_WM_SYSCOMMAND,
    EV_WM_DESTROY,
END_RESPONSE_TABLE;
// clang-format on

TPhoneFrameWindow::TPhoneFrameWindow(TWindow* parent, TPhoneWindow* client)
    : TDecoratedHelpFrame(parent, "", client, kHelpPhonebook), client_(client) {
    Attr.Style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    ReadWindowPosition(*this, kPositionKey, 40, 40, 640, 440);
    AssignMenu(kMenuPhonebook);
    SetIcon(101);
    // Bitmap and command of each button; 0 a separator.
    static constexpr uint16_t kButtons[][2] = {
        {100, 401}, {0, 0}, {109, 201}, {108, 202}, {112, 203}, {0, 0},     {101, 205}, {102, 207},
        {104, 208}, {0, 0}, {105, 301}, {135, 302}, {0, 0},     {106, 210}, {103, 102}, {107, 211}};
    bar_ = new TControlBar(this);
    for (const auto& b : kButtons) {
        if (b[0])
            bar_->Insert(new TButtonGadget(b[0], b[1]));
        else
            bar_->Insert(new TSeparatorGadget(6));
    }
    Insert(*bar_, Top);
}

TPhoneFrameWindow::~TPhoneFrameWindow() {
    // Clears whichever pointer still leads here, so that OpenPhoneWindow neither takes a deleted
    // frame for an open one nor deletes it twice.
    if (gFrame == this)
        gFrame = nullptr;
    if (gClosedFrame == this)
        gClosedFrame = nullptr;
}

void TPhoneFrameWindow::SetupWindow() {
    TDecoratedHelpFrame::SetupWindow();
}

void TPhoneFrameWindow::EvSysCommand(UINT cmdType, LPARAM point) {
    // The low four bits of a system command are used by the system itself and have to be masked
    // off before comparing. The selection is saved now, while the list certainly still exists.
    if ((cmdType & 0xFFF0) == SC_CLOSE)
        client_->TagsFromSelection();
    TDecoratedHelpFrame::EvSysCommand(cmdType, point);
}

void TPhoneFrameWindow::EvDestroy() {
    // Covers closings that do not come from the system menu. If the list is already gone, the tags
    // saved earlier are kept.
    client_->TagsFromSelection();
    // Must come before the base class handles the message, while the window still has its
    // position.
    WriteWindowPosition(*this, kPositionKey);
    if (gFrame == this) {
        gFrame = nullptr;
        // The frame cannot be deleted inside its own handler, so it is set aside here. Clearing
        // gFrame already allows a new window to be opened.
        gClosedFrame = this;
    }
    TDecoratedHelpFrame::EvDestroy();
}

void OpenPhoneWindow(TWindow* parent, TPhoneBook* book) {
    if (gFrame || !book)
        return;
    // Deletes the frame set aside by EvDestroy; by now its handler has long returned.
    delete gClosedFrame;
    gClosedFrame = nullptr;
    auto* client = new TPhoneWindow(*book);
    gFrame = new TPhoneFrameWindow(parent, client);
    if (!gFrame->Create()) {
        delete gFrame;
        gFrame = nullptr;
        return;
    }
    gFrame->Show(SW_SHOWNORMAL);
    // Called only after the window is shown, as it may put questions on top of it.
    client->CheckEntryDevices();
}

TPhoneFrameWindow* PhoneWindowPointer() {
    return gFrame;
}

// Makes and registers a phonebook if the program has none, opens the default file in it and shows
// the window. If the file cannot be opened the error is shown and no window appears, but the
// registered book stays for the next try.
void PhonebookDirectoryCommand(TWindow* parent) {
    if (!ProgramPhoneBook()) {
        gOwnBook = std::make_unique<TPhoneBook>(DefaultEntryIcon());
        SetProgramPhoneBook(gOwnBook.get());
    }
    TPhoneBook* book = ProgramPhoneBook();
    if (!OpenDefaultPhoneBook(*book)) {
        ReportPhoneBookOpenFailure(parent, *book);
        return;
    }
    OpenPhoneWindow(parent, book);
}

void ReportPhoneBookOpenFailure(TWindow* parent, const TPhoneBook& book) {
    std::string text = LoadResString(kStrOpenError);
    if (!book.ErrorText().empty())
        text += "\n" + book.ErrorText();
    ShowMessageBox(parent, text.c_str(), LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
}

void PhonebookManualDialCommand(TWindow* parent) {
    DialRequest().ManualDial(parent);
}

// ---------------------------------------------------------------------------------------

namespace {
TDialRequest gDefaultDialRequest;
// Null means that the default request above answers.
TDialRequest* gDialRequest = nullptr;

void NoDialer(TWindow* parent) {
    ShowMessageBox(parent, LoadResString(kStrNoDialer), LoadResString(kStrError),
                   MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

// Used until a real dialer is set. It returns false, which keeps the phonebook window open after
// the message.
bool TDialRequest::DialTagged(TWindow* parent, TPhoneBook&) {
    NoDialer(parent);
    return false;
}

bool TDialRequest::ManualDial(TWindow* parent) {
    NoDialer(parent);
    return false;
}

TDialRequest& DialRequest() {
    return gDialRequest ? *gDialRequest : gDefaultDialRequest;
}

// Only the pointer is kept and nothing here deletes it, so the request must stay alive while it is
// set. Passing null brings the default back.
void SetDialRequest(TDialRequest* request) {
    gDialRequest = request;
}
