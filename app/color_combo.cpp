/*
 * Converts between colour values, the sixteen table entries and default-palette indices, and
 * builds the owner-drawn combo box on that table. The item number in the list is the table entry,
 * so drawing, transfer and GetColor all index the same table. Names are loaded on first use and
 * shared by all the combos.
 */
#include "app/color_combo.h"

#include <cstring>
#include <string>

#include "app/res_strings.h"
#include "platform/ui/dc.h"

namespace {

constexpr int kEntries = 16;
constexpr uint16_t kStrFirstColor = 350;
// Default-palette index of each table entry.
constexpr int kPaletteIndex[kEntries] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr int kSwatchWidth = 40;
constexpr int kNameLeft = 42;

// The names, loaded once and kept for the whole run.
std::string* gNames = nullptr;

void LoadNames() {
    if (gNames)
        return;
    gNames = new std::string[kEntries];
    for (int i = 0; i < kEntries; ++i)
        gNames[i] = LoadResString(uint16_t(kStrFirstColor + i));
}

} // namespace

// The value is first matched to the nearest palette index, and that index is then looked up in the
// table. Index 13 gives entry 9; index 10 is not in the table and falls back to entry 0.
int ColorEntryOf(TColorRef c) {
    const int index = NearestPaletteIndex(c);
    for (int e = kEntries - 1; e >= 0; --e)
        if (kPaletteIndex[e] == index)
            return e;
    return 0;
}

int ColorEntryPaletteIndex(int entry) {
    return entry >= 0 && entry < kEntries ? kPaletteIndex[entry] : 0;
}

const char* ColorEntryName(int entry) {
    LoadNames();
    return entry >= 0 && entry < kEntries ? gNames[entry].c_str() : "";
}

// ---------------------------------------------------------------------------------------

TColorCombo::TColorCombo(TWindow* parent, int id) : TComboBox(parent, id) {
    // DrawItem indexes gNames without a check, so the names must be loaded before any item can be
    // drawn.
    LoadNames();
    SetOwnerDraw(18);
    EnableTransfer();
}

void TColorCombo::SetupWindow() {
    TComboBox::SetupWindow();
    // The items are empty because their text is drawn from gNames; they exist to give the list
    // sixteen positions that match the table entries.
    for (int i = 0; i < kEntries; ++i)
        AddString("");
}

void TColorCombo::DrawItem(DRAWITEMSTRUCT& item) {
    // Windows passes an itemID of -1 for an empty combo box; as an unsigned number it is huge, so
    // this one comparison rejects it too.
    if (item.itemID >= UINT(kEntries) || !item.hDC)
        return;
    TDC& dc = *item.hDC;
    const TRect& r = item.rcItem;
    const bool highlighted = item.itemState & (ODS_SELECTED | ODS_FOCUS);
    const TColorRef back = highlighted ? RGB(0, 0, 128) : RGB(255, 255, 255);
    const TColorRef text = highlighted ? RGB(255, 255, 255) : RGB(0, 0, 0);
    dc.FillRect(r, back);
    // The swatch, 2 pixels inside a 40-pixel cell, outlined with the pen.
    const TRect swatch(r.left + 2, r.top + 2, r.left + kSwatchWidth - 2, r.bottom - 2);
    dc.SelectPen(RGB(0, 0, 0));
    dc.SelectBrush(DefaultPaletteColor(kPaletteIndex[item.itemID]));
    dc.Rectangle(swatch);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    const std::string& name = gNames[item.itemID];
    const TSize ext = dc.GetTextExtent(name);
    dc.TextOut(r.left + kNameLeft, r.top + (r.Height() - ext.cy) / 2, name);
}

unsigned TColorCombo::Transfer(void* buffer, TTransferDirection dir) {
    uint32_t v = 0;
    if (dir == tdGetData) {
        // Without a selection the field keeps its colour.
        const int sel = GetSelIndex();
        if (sel >= 0 && sel < kEntries) {
            v = DefaultPaletteColor(kPaletteIndex[sel]);
            std::memcpy(buffer, &v, sizeof v);
        }
    } else if (dir == tdSetData) {
        // Reading matches to the nearest entry, so a colour that is not exactly one of the sixteen
        // comes back as the matched entry's RGB on the next tdGetData, even if the user changed
        // nothing.
        std::memcpy(&v, buffer, sizeof v);
        SetSelIndex(ColorEntryOf(v));
    }
    // The size is returned for every direction, so the field takes up four bytes of the buffer
    // even when nothing was copied.
    return sizeof(uint32_t);
}

TColorRef TColorCombo::GetColor() const {
    const int sel = GetSelIndex();
    return DefaultPaletteColor(kPaletteIndex[sel >= 0 && sel < kEntries ? sel : 0]);
}
