// Resources compiled into a deliverable by the resource compiler (tools/zvrc): string
// tables, menus, dialog templates, accelerators, bitmaps and icons, addressed by number
// as the program's code asks for them. Texts are in the window system's ANSI set
// (Windows-1252 bytes), NUL-terminated.
#pragma once
#include <cstddef>
#include <cstdint>

struct TResString {
    uint16_t id;
    const char* text;
};

// Menu items in document order; level 0 items are the menu bar's, a popup's items follow
// it one level deeper.
enum : uint8_t { RES_MENU_ITEM = 0, RES_MENU_POPUP = 1, RES_MENU_SEPARATOR = 2 };
enum : uint16_t { RES_MF_GRAYED = 0x0001, RES_MF_CHECKED = 0x0008, RES_MF_HELP = 0x4000 };
struct TResMenuItem {
    uint8_t level;
    uint8_t kind;
    uint16_t id; // 0 for popups and separators
    uint16_t flags;
    const char* text; // with '&' mnemonics and an optional "\t" shortcut text
};
struct TResMenu {
    uint16_t id;
    const TResMenuItem* items;
    uint16_t count;
};

struct TResControl {
    const char* className; // "BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a
                           // custom class
    const char* text;      // "#n" names resource n (the icon of an ICON control)
    int32_t id;            // -1 for controls the code never addresses
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy; // dialog units
};
struct TResDialog {
    uint16_t id;
    uint32_t style;
    int16_t x, y, cx, cy; // dialog units
    const char* caption;
    const char* className; // "" for the default dialog class
    const char* fontName;  // "" when the template names no font
    uint16_t fontSize;     // points
    const TResControl* controls;
    uint16_t count;
    uint32_t exStyle = 0; // extended window styles (WS_EX_*), last so that older tables still fit
};

enum : uint8_t { RES_FVIRTKEY = 0x01, RES_FSHIFT = 0x04, RES_FCONTROL = 0x08, RES_FALT = 0x10 };
struct TResAccel {
    uint8_t flags;
    uint16_t key; // virtual-key code with RES_FVIRTKEY, else a character
    uint16_t id;
};
struct TResAccelTable {
    uint16_t id;
    const TResAccel* entries;
    uint16_t count;
};

// Bitmaps and icons are image files (XPM, PNG or BMP) kept as their bytes.
struct TResImage {
    uint16_t id;
    const unsigned char* data;
    uint32_t size;
};

// All resources of one deliverable, sorted by id within each kind.
struct TResourceModule {
    const char* name;
    const TResString* strings;
    size_t stringCount;
    const TResMenu* menus;
    size_t menuCount;
    const TResDialog* dialogs;
    size_t dialogCount;
    const TResAccelTable* accelerators;
    size_t acceleratorCount;
    const TResImage* bitmaps;
    size_t bitmapCount;
    const TResImage* icons;
    size_t iconCount;
};

// The module that lookups without an explicit module use (the program's own resources,
// registered at start-up; a library registers its own for its lookups).
void SetResourceModule(const TResourceModule* module);
const TResourceModule* CurrentResourceModule();

// nullptr when the module has no resource of that number.
const char* FindResString(uint16_t id, const TResourceModule* module = nullptr);
const TResMenu* FindResMenu(uint16_t id, const TResourceModule* module = nullptr);
const TResDialog* FindResDialog(uint16_t id, const TResourceModule* module = nullptr);
const TResAccelTable* FindResAccelerators(uint16_t id, const TResourceModule* module = nullptr);
const TResImage* FindResBitmap(uint16_t id, const TResourceModule* module = nullptr);
const TResImage* FindResIcon(uint16_t id, const TResourceModule* module = nullptr);

// Windows' LoadString: copies the text into buf (at most size-1 bytes and a NUL) and
// returns its length; 0 and an empty buf when there is no such string.
int LoadString(uint16_t id, char* buf, int size, const TResourceModule* module = nullptr);
