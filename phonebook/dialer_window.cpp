/*
 * Shows a dialing run on screen and carries the user's wishes back to the dialer. The dialer
 * pushes entries, numbers and status lines in through the TDialerView methods; button presses
 * travel the other way as flags that wait here until a dialer step reads them. The list keeps a
 * phonebook position as each item's data and paints the texts from the book itself, so it must be
 * refilled when the tag set changes. A window hook builds the dialog for a run and hands its
 * ownership to the dialer.
 */
#include "phonebook/dialer_window.h"

#include <algorithm>
#include <utility>

#include "app/res_strings.h"
#include "app/settings.h"
#include "app/utility.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_group.h"
#include "platform/ui/dc.h"

namespace {

enum : int {
    kIdScript = 100,
    kIdLastDate = 101,
    kIdLastTime = 102,
    kIdConnects = 103,
    kIdSystem = 104,
    kIdNumber = 105,
    kIdDevice = 106,
    kIdClock = 107,
    kIdStartTime = 108,
    kIdWaitConnect = 109,
    kIdBetween = 110,
    kIdCycle = 111,
    kIdUntag = 112,
    kIdExtend = 113,
    kIdStatusPlace = 114,
    kIdList = 115,
};

// Made at first use and shared by measuring and painting, so the row height and number column
// computed in SetupWindow fit the text that DrawItem writes.
const TFont& ListFont() {
    static const TFont font{TFontSpec{}};
    return font;
}

std::string TimeText(TTime time) {
    return FormatTime("hh:mm:ss", time);
}

// The name part of a path (after the last folder separator of either kind).
std::string FileNamePart(const std::string& path) {
    // Both separators count: "logon\bbs/main.scr" gives "main.scr". A name without a separator
    // comes back whole, and an empty path stays empty.
    size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace

// --- TDialerEntryList -------------------------------------------------------------------------

TDialerEntryList::TDialerEntryList(TWindow* parent, int id, TPhoneBook* book, TPhoneGroup* tags)
    : TListBox(parent, id), book_(book), tags_(tags) {}

void TDialerEntryList::SetupWindow() {
    TListBox::SetupWindow();
    // The text is measured on a memory DC over a one-pixel bitmap, since no painting is under way
    // here to lend a DC.
    TBitmap probe(1, 1);
    TMemoryDC dc(probe);
    // The font has to be selected before the metrics are read, or the height and width would be
    // those of another font.
    dc.SelectFont(ListFont());
    const TTextMetrics tm = dc.GetTextMetrics();
    // The two extra pixels leave room for the one-pixel offset at which DrawItem places the text,
    // and one pixel below it.
    SendMessage(LB_SETITEMHEIGHT, 0, tm.tmHeight + tm.tmExternalLeading + 2);
    numberWidth_ = dc.GetTextExtent("9999").cx;
    Refill();
}

// Rebuilds the list from the tag set. The strings are empty because DrawItem produces the text;
// the position stored as item data is what ties a row to its entry. Without a tag set the list
// stays empty.
void TDialerEntryList::Refill() {
    ClearList();
    if (!tags_)
        return;
    for (int p = 0; p < kMaxPhoneEntries; ++p)
        if (tags_->IsMember(p))
            SetItemData(AddString(""), p);
}

// Looks for the row by item data, because row and position differ as soon as the tags have gaps:
// with positions 2, 5 and 9 tagged, position 5 is the second row. A position that is not listed
// gives -1, which removes the selection.
void TDialerEntryList::SelectPosition(int position) {
    int found = -1;
    for (int i = 0; i < GetCount() && found < 0; ++i)
        if (GetItemData(i) == position)
            found = i;
    SetSelIndex(found);
}

// Positions count from 0 and the display from 1, so position 11 reads "12".
std::string TDialerEntryList::NumberText(int position) const {
    return std::to_string(position + 1);
}

// The name is fetched from the book at each painting instead of being kept in the item. Without a
// book or an entry only the " - " remains.
std::string TDialerEntryList::NameText(int position) {
    const TPhoneEntry* entry = book_ ? book_->EntryAt(position) : nullptr;
    return " - " + (entry ? FieldString(entry->SYSTEMNAME) : std::string());
}

void TDialerEntryList::DrawItem(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    const TRect& r = item.rcItem;
    if (!BeginOwnerDrawnItem(item))
        return;
    dc.SelectFont(ListFont());
    const int position = int(GetItemData(int(item.itemID)));
    const std::string number = NumberText(position);
    // The number ends where the name begins: in a column 28 pixels wide, a number 12 pixels wide
    // starts 16 pixels from the left edge.
    dc.TextOut(r.left + numberWidth_ - dc.GetTextExtent(number).cx, r.top + 1, number);
    dc.TextOut(r.left + numberWidth_, r.top + 1, NameText(position));
    if (item.itemState & ODS_FOCUS)
        dc.DrawFocusRect(r);
}

// --- TDialerDialog ----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TDialerDialog, TCenterDialog)
EV_COMMAND(kIdCycle, CmCycle), EV_COMMAND(kIdUntag, CmUntag), EV_COMMAND(kIdExtend, CmExtend),
    EV_COMMAND(IDCANCEL, CmCancelRequest), EV_WM_SYSCOMMAND, END_RESPONSE_TABLE;

// The start time is taken once, at construction, so ShowEntry repeats the same time for later
// entries of the run.
TDialerDialog::TDialerDialog(TWindow* parent, TPhoneBook* book, TPhoneGroup* tags, bool manual)
    : TCenterDialog(parent, manual ? kManualDialerTemplate : kDialerTemplate),
      list_(new TDialerEntryList(this, kIdList, book, tags)), startTime_(TimeText(CurrentTime())) {}

void TDialerDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    // The status control takes its rectangle from a placeholder in the template, which exists only
    // after the base setup. Without the placeholder status_ stays null and the status line methods
    // drop their text.
    if (HWND place = GetDlgItem(kIdStatusPlace)) {
        status_ = new TDialStatus(this, GetChildRect(place));
        status_->Create();
        ShowWindow(place, SW_HIDE);
    }
    SetDlgItemText(kIdStartTime, startTime_.c_str());
    UpdateClock();
}

void TDialerDialog::ShowEntry(const TPhoneEntry& entry, int position) {
    // Both delays shown below come from the current device of the settings, not from the device
    // named in the entry.
    const TDevice& device = Settings().CurrentDevice;
    char deviceName[64];
    DeviceDisplayName(deviceName, sizeof deviceName, FieldString(entry.DEVICE).c_str());
    SetDlgItemText(kIdSystem, FieldString(entry.SYSTEMNAME).c_str());
    // The first number is shown here; ShowNumber later overwrites this same control when another
    // one is to be seen.
    SetDlgItemText(kIdNumber, FieldString(entry.NUMBER[0]).c_str());
    SetDlgItemText(kIdDevice, deviceName);
    SetDlgItemText(kIdScript, FileNamePart(FieldString(entry.SCRIPTFILE)).c_str());
    // 0 is a new entry and -1 a cleared one: nothing to show.
    const int32_t date = entry.LASTDATE, time = entry.LASTTIME;
    SetDlgItemText(kIdLastDate, date > 0 ? FormatDate("mm/dd/yy", date).c_str() : "");
    // A time of 0 is midnight and therefore valid, so the date decides whether there is anything
    // to show: date 0 with time 0 leaves both controls blank and not "00:00:00".
    SetDlgItemText(kIdLastTime, date > 0 && time >= 0 ? TimeText(time).c_str() : "");
    SetDlgItemText(kIdConnects, std::to_string(int32_t{entry.CONNECTS}).c_str());
    SetDlgItemText(kIdWaitConnect, std::to_string(uint16_t(device.DelayDuring)).c_str());
    SetDlgItemText(kIdBetween, std::to_string(device.DelayAfter).c_str());
    SetDlgItemText(kIdStartTime, startTime_.c_str());
    UpdateClock();
    list_->SelectPosition(position);
}

void TDialerDialog::ShowNumber(const std::string& number) {
    SetDlgItemText(kIdNumber, number.c_str());
}

void TDialerDialog::AddStatusLine(const std::string& text) {
    if (status_)
        status_->AddLine(text);
}

void TDialerDialog::ReplaceStatusLine(const std::string& text) {
    if (status_)
        status_->ReplaceLastLine(text);
}

// Can be called at each step: the control is written only when the text differs, thus at most once
// a second. shownTime_ starts empty, so the first call writes.
void TDialerDialog::UpdateClock() {
    std::string now = TimeText(CurrentTime());
    if (now != shownTime_) {
        shownTime_ = now;
        SetDlgItemText(kIdClock, now.c_str());
    }
}

// Reading the flag also clears it, so a press is acted on once; several presses between two steps
// count as one.
bool TDialerDialog::TakeCycleRequest() {
    return std::exchange(cycle_, false);
}

bool TDialerDialog::TakeExtendRequest() {
    return std::exchange(extend_, false);
}

// No request is -1, because 0 is the position of the first entry.
int TDialerDialog::TakeUntagRequest() {
    return std::exchange(untag_, -1);
}

void TDialerDialog::CmUntag() {
    // One request at a time: a second press before the dialer's step is not taken.
    int sel = list_->GetSelIndex();
    // The position is kept, not the row index, so the request still names the right entry if the
    // list is refilled before it is taken.
    if (untag_ < 0 && sel >= 0)
        untag_ = int(list_->GetItemData(sel));
}

void TDialerDialog::EvSysCommand(UINT cmd, LPARAM lParam) {
    // Windows uses the low four bits of a system command internally, hence the mask. Closing only
    // sets cancel_ and skips the base handler, so the window stays until its owner destroys it;
    // unlike the other requests, cancel_ is never reset.
    if ((cmd & 0xFFF0) == SC_CLOSE) {
        cancel_ = true;
        return;
    }
    TCenterDialog::EvSysCommand(cmd, lParam);
}

// --- TRasterStatusDialog --------------------------------------------------------------------

TRasterStatusDialog::TRasterStatusDialog(TWindow* parent, const std::string& document)
    : TCenterDialog(parent, kRasterStatusTemplate), document_(document),
      meter_(new TMeterControl(this, 100)) {}

void TRasterStatusDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetDlgItemText(101, document_.c_str());
}

// --- TDialerWindowHooks -----------------------------------------------------------------------

std::unique_ptr<TDialerView> TDialerWindowHooks::CreateView(TDialer& dialer, bool manual) {
    (void)dialer;
    // The book and tag set are read from the dialer here, so it must have them in place before it
    // asks for a view. If the window cannot be created, the dialog is destroyed on return and the
    // dialer gets null, which the interface allows.
    auto dialog = std::make_unique<TDialerDialog>(parent_, dialer.Book(), dialer.Tags(), manual);
    if (!dialog->Create())
        return nullptr;
    dialog->Show(SW_SHOW);
    return dialog;
}

void TDialerWindowHooks::MessageBox(const std::string& text, const std::string& caption) {
    ShowMessageBox(parent_, text.c_str(), caption.c_str(), MB_OK);
}
