/*
 * Shows two 256-byte tables as owner-drawn lists and lets a double click change one entry through
 * a small dialog. A list loads its table into its item data once, in SetupWindow; drawing and
 * editing then work on the item data, and CopyToTable writes it back. The main dialog passes each
 * format change to both lists, and an entry dialog gets the format its list has when it opens. The
 * entry dialog returns its result through a pointer, written just before it closes with IDOK.
 */
#include "terminal/translate_dialogs.h"

#include <algorithm>

#include "app/dialog_controls.h"
#include "app/res_strings.h"
#include "platform/ui/dc.h"
#include "platform/ui/validators.h"
#include "terminal/key_text_format.h"

namespace {

constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrInvalidInput = 826;

// The filter of a number format; none for characters.
TValidator* FormatFilter(int format) {
    if (format == kFormatDecimal)
        return new TFilterValidator(TCharSet("0-9"));
    if (format == kFormatHex)
        return new TFilterValidator(TCharSet("A-Fa-f0-9"));
    return nullptr;
}

// The arrow from a position to its value, filled into r.
void DrawArrow(TDC& dc, TRect r) {
    // A narrow list can leave no room between the two texts; nothing is drawn then.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // An arrow wider than twice its height is cut to that width and centred: at 100 by 20, each
    // side loses 30 pixels and 40 remain.
    if (r.Width() > 2 * r.Height()) {
        const int cut = (r.Width() - 2 * r.Height()) / 2;
        r.left += cut;
        r.right -= cut;
    }
    const int h = r.Height();
    const int mid = r.top + h / 2;
    // The head takes the last h / 2 pixels: with h = 20 it is 10 long, and the shaft runs from mid
    // - 3 to mid + 3.
    const int base = r.right - h / 2;
    const int half = std::max(1, h / 6); // the shaft is a third of the height
    const TPoint arrow[7] = {{r.left, mid - half}, {base, mid - half}, {base, r.top},
                             {r.right, mid},       {base, r.bottom},   {base, mid + half},
                             {r.left, mid + half}};
    dc.SelectPen(RGB(0, 0, 0));
    dc.SelectBrush(RGB(0, 0, 0));
    dc.Polygon(arrow, 7);
}

} // namespace

// ---------------------------------------------------------------------------------------

TTranslateListBox::TTranslateListBox(TWindow* parent, int id, uint8_t* table, bool incoming)
    : TListBox(parent, id), table_(table), incoming_(incoming) {}

void TTranslateListBox::SetupWindow() {
    TListBox::SetupWindow();
    TBitmap scratch(8, 8);
    TMemoryDC dc(scratch);
    dc.SelectFont(StockFont(OEM_FIXED_FONT));
    const TTextMetrics tm = dc.GetTextMetrics();
    lineHeight_ = tm.tmHeight;
    charWidth_ = tm.tmAveCharWidth;
    // The 4 extra pixels leave 2 above and 2 below the text, which DrawItem writes at top + 2.
    SendMessage(LB_SETITEMHEIGHT, 0, lineHeight_ + 4);
    // The item index doubles as the table position, so the items must keep the order in which they
    // are added.
    for (int i = 0; i < 256; ++i)
        SetItemData(AddString(""), table_[i]);
    SendMessage(WM_SETFONT, OEM_FIXED_FONT);
}

void TTranslateListBox::DrawItem(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    const TRect& r = item.rcItem;
    if (!BeginOwnerDrawnItem(item))
        return;
    dc.SelectFont(StockFont(OEM_FIXED_FONT));
    const int position = int(item.itemID);
    dc.TextOut(r.left + charWidth_, r.top + 2, FormatTableValue(uint8_t(position), format_));
    dc.TextOut(r.right - 4 * charWidth_, r.top + 2, FormatTableValue(Value(position), format_));
    // Each text has a margin five character widths wide; the arrow starts 2 pixels inside both
    // margins.
    TRect arrow(r.left + 5 * charWidth_ + 2, r.top + 1, r.right - 5 * charWidth_ - 2, r.bottom - 1);
    DrawArrow(dc, arrow);
    if (item.itemState & ODS_FOCUS)
        dc.DrawFocusRect(r);
}

void TTranslateListBox::SetFormat(int format) {
    if (format == format_)
        return;
    format_ = format;
    Invalidate();
}

void TTranslateListBox::EditEntry() {
    const int sel = GetSelIndex();
    if (sel < 0)
        return;
    // The dialog writes through a pointer to this local, so it must have finished before the
    // method returns. Without an accepted OK the item keeps its value.
    int16_t value = Value(sel);
    if (ExecDialog(new TTranslateEntryDialog(Parent(), incoming_ ? 131 : 174, sel, &value,
                                             format_)) == IDOK) {
        SetItemData(sel, uint8_t(value));
        Invalidate();
    }
}

// Needs the items that SetupWindow fills, since Value reads them and not the table.
void TTranslateListBox::CopyToTable() {
    for (int i = 0; i < 256; ++i)
        table_[i] = Value(i);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TTranslateDialog, THelpDialog)
    EV_CHILD_NOTIFY(101, LBN_DBLCLK, EvIncomingDblClk),
    EV_CHILD_NOTIFY(102, LBN_DBLCLK, EvOutgoingDblClk),
    EV_CHILD_NOTIFY(103, BN_CLICKED, CmCharacter),
    EV_CHILD_NOTIFY(104, BN_CLICKED, CmDecimal),
    EV_CHILD_NOTIFY(105, BN_CLICKED, CmHex),
    EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;
// clang-format on

TTranslateDialog::TTranslateDialog(TWindow* parent, uint8_t* incoming, uint8_t* outgoing)
    : THelpDialog(parent, 130, 522), incoming_(new TTranslateListBox(this, 101, incoming, true)),
      outgoing_(new TTranslateListBox(this, 102, outgoing, false)) {}

void TTranslateDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    // Button 103 selects format 0, the format in which both lists start.
    SendDlgItemMessage(103, BM_SETCHECK, BST_CHECKED);
}

void TTranslateDialog::SetFormat(int format) {
    incoming_->SetFormat(format);
    outgoing_->SetFormat(format);
}

void TTranslateDialog::CmOk() {
    incoming_->CopyToTable();
    outgoing_->CopyToTable();
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TTranslateEntryDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), END_RESPONSE_TABLE;

TTranslateEntryDialog::TTranslateEntryDialog(TWindow* parent, uint16_t templateId, int position,
                                             int16_t* value, int format)
    : THelpDialog(parent, templateId, 559), position_(position), value_(value), format_(format) {
    // A byte takes up to three decimal digits but two hexadecimal ones, so the decimal edits get a
    // limit one higher.
    const unsigned len = format == kFormatDecimal ? 4 : 3;
    positionEdit_ = new TEdit(this, 101, len);
    valueEdit_ = new TInternationalEdit(this, 102, len);
    // FormatFilter runs once for each edit, so the two never share a validator object.
    positionEdit_->SetValidator(FormatFilter(format));
    valueEdit_->SetValidator(FormatFilter(format));
}

void TTranslateEntryDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    positionEdit_->SendMessage(WM_SETFONT, OEM_FIXED_FONT);
    valueEdit_->SendMessage(WM_SETFONT, OEM_FIXED_FONT);
    positionEdit_->SetText(FormatTableValue(uint8_t(position_), format_).c_str());
    valueEdit_->SetText(FormatTableValue(uint8_t(*value_), format_).c_str());
}

void TTranslateEntryDialog::CmOk() {
    // Only the value edit is read back; the position edit just shows which entry is being changed.
    const std::string text = valueEdit_->GetText().substr(0, 3);
    uint8_t value = 0;
    // Text that does not parse leaves *value_ alone and the dialog open, with the text selected so
    // that typing replaces it.
    if (!ParseTableValue(text, format_, value)) {
        valueEdit_->SetFocus();
        valueEdit_->SetSelection(0, int(text.size()));
        ShowMessageBox(this, LoadResString(kStrInvalidInput), LoadResString(kStrWarning), 0);
        return;
    }
    *value_ = value;
    CloseWindow(IDOK);
}
