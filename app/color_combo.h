// TColorCombo: the owner-drawn list of the sixteen named colours of the colour and desktop
// dialogs. It transfers a 32-bit colour value: written as the RGB value of the chosen
// default-palette entry, read by matching the value to the nearest default-palette entry.
#pragma once
#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h" // DefaultPaletteColor, NearestPaletteIndex

// The table entry (0 to 15) of a colour value; 0 (Black) when its nearest default-palette
// entry is not in the table.
int ColorEntryOf(TColorRef color);
// The default-palette index and the name of table entry 0 to 15.
int ColorEntryPaletteIndex(int entry);
const char* ColorEntryName(int entry);

class TColorCombo : public TComboBox {
public:
    TColorCombo(TWindow* parent, int id);
    void SetupWindow() override;
    void DrawItem(DRAWITEMSTRUCT& item) override;
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    // The selected entry's colour, for painting.
    TColorRef GetColor() const;
};
