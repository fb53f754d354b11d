/*
 * Answers RIP text variables by looking a name up in a table and running its handler.
 * FindRipTextVariable yields the entry and the number its "#" matched, and the caller passes that
 * number on to the handler with the place. Handlers either return a text or act through the host
 * or the mouse fields and return an empty string. What the save words store lies in the saved
 * state reached through the mouse fields, so a later restore word finds it there. Screens travel
 * as pixmaps through the grab and put functions, which do the clipping to the picture.
 */
#include "rip/rip_text_variables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/utility.h"
#include "rip/rip_mouse_fields.h"

namespace rip {

// Defined here, not in the header, because the vector of unique_ptr needs the complete
// TRipMouseRegion to destroy its elements, and the header has just a forward declaration.
TRipSavedState::TRipSavedState() = default;
TRipSavedState::~TRipSavedState() = default;

// The result does not tell where the cut rectangle began. A rectangle with left -5 and right 10
// gives a pixmap 11 wide that starts at picture column 0, so a caller that puts it back must use
// the cut corner, not -5. A rectangle wholly outside gives a 0 by 0 pixmap.
TRipPixmap GrabRipPixmap(const TRipCanvas& canvas, const TRipRect& rect) {
    const TRipRect r{std::max(rect.left, 0), std::max(rect.top, 0),
                     std::min(rect.right, kPictureWidth - 1),
                     std::min(rect.bottom, kPictureHeight - 1)};
    TRipPixmap image;
    if (r.Empty())
        return image;
    // Both edges belong to the rectangle, hence the + 1.
    image.width = r.right - r.left + 1;
    image.height = r.bottom - r.top + 1;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        std::copy_n(canvas.Row(r.top + y) + r.left, image.width,
                    &image.pixels[size_t(y) * size_t(image.width)]);
    return image;
}

void PutRipPixmap(TRipCanvas& canvas, const TRipPixmap& image, int x, int y) {
    // A pixmap with fewer pixels than its size claims is not drawn, since the row copies below
    // would read past its end.
    if (image.pixels.size() < size_t(image.width) * size_t(image.height))
        return;
    // right and bottom are exclusive here. With x = -3 and a width of 10, left is 0 and right is
    // 7, so 7 pixels are copied from source column 3 on.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + image.width, kPictureWidth);
    const int bottom = std::min(y + image.height, kPictureHeight);
    if (left >= right || top >= bottom)
        return;
    for (int row = top; row < bottom; ++row)
        std::copy_n(&image.pixels[size_t(row - y) * size_t(image.width) + size_t(left - x)],
                    right - left, canvas.Row(row) + left);
    // The dirty rectangle is inclusive, so the exclusive edges go back by one.
    canvas.MarkDirty({left, top, right - 1, bottom - 1});
}

namespace {

using F = TRipMouseFields;

TRipTextVariableHost& H(F& f) {
    return f.Host();
}

std::string Date(const char* picture) {
    return FormatDate(picture, Today());
}
std::string Time(const char* picture) {
    return FormatTime(picture, CurrentTime());
}
std::string Number(int n) {
    return std::to_string(n);
}
// For words that are recognised but have no effect: the lookup still succeeds and the word yields
// an empty text.
std::string Nothing(F&, int, int) {
    return {};
}

// Dates subtract to a count of days, so Today() minus this is 0 on 1 January; DOY adds 1 to it.
TDate FirstOfYear() {
    return PackDate(1, 1, UnpackDate(Today()).year);
}

// The pointer, in pixels or (text window) in cells from the window's corner, held to the
// picture's limits.
void Pointer(F& f, int place, int& x, int& y) {
    H(f).PointerPosition(x, y);
    if (place == 1) {
        // The lower bound of 1 keeps the divisions below from dividing by zero.
        const int cw = std::max(H(f).CellWidth(), 1), ch = std::max(H(f).CellHeight(), 1);
        const TRipTextWindowState w = H(f).TextWindow();
        // With cells 8 wide and a window starting at column 2, pixel 100 is in cell 12, which is
        // column 10 of the window.
        x = x / cw - w.x0;
        y = y / ch - w.y0;
    }
    // The limits apply to cells as well as pixels: a pointer left of or above the text window
    // reads as 0, but one beyond its right or bottom edge is not held to the window.
    x = x < 0 ? 0 : x > 638 ? 639 : x;
    y = y < 0 ? 0 : y > 348 ? 349 : y;
}
// Pads with zeros to at least four digits: 7 becomes "0007".
std::string Four(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}
std::string X(F& f, int place, int) {
    int x, y;
    Pointer(f, place, x, y);
    return Four(x);
}
std::string Y(F& f, int place, int) {
    int x, y;
    Pointer(f, place, x, y);
    return Four(y);
}
// One digit a button in the order left, middle, right; left and right held together give "101".
std::string M(F& f, int, int) {
    const unsigned b = H(f).MouseButtons();
    return std::string{b & 1 ? '1' : '0', b & 2 ? '1' : '0', b & 4 ? '1' : '0'};
}

std::string Sound(F& f, int event) {
    H(f).PlaySoundEvent(event);
    return {};
}

// Replaces what the slot held. The whole picture is taken, so drawing it at 0, 0 puts every pixel
// back in its place.
void SaveScreen(F& f, std::optional<TRipPixmap>& slot) {
    slot = GrabRipPixmap(H(f).Canvas(), {0, 0, kPictureWidth - 1, kPictureHeight - 1});
}
// An empty slot leaves the picture as it is.
void DrawScreen(F& f, const std::optional<TRipPixmap>& slot) {
    if (slot)
        PutRipPixmap(H(f).Canvas(), *slot, 0, 0);
}

std::string Stw(F& f, int, int) {
    f.Saved().textWindow = H(f).TextWindow();
    return {};
}
std::string Rtw(F& f, int, int) {
    // Nothing was saved: the text window stays.
    if (f.Saved().textWindow)
        H(f).RestoreTextWindow(*f.Saved().textWindow);
    return {};
}
// With no clipboard image this empties the saved copy too, and a later restore then leaves the
// clipboard alone.
std::string Scb(F& f, int, int) {
    f.Saved().clipboard = H(f).ClipboardImage();
    return {};
}
std::string Rcb(F& f, int, int) {
    if (f.Saved().clipboard)
        H(f).SetClipboardImage(*f.Saved().clipboard);
    return {};
}
// Stores clones, so later changes to the live fields do not reach the saved ones. The previous
// save is dropped first.
std::string Smf(F& f, int, int) {
    auto& saved = f.Saved().fields;
    saved.clear();
    for (const auto& region : f.Regions())
        saved.push_back(region->Clone());
    return {};
}
// The live fields go even when nothing was saved, unlike the text window and clipboard restores,
// which then do nothing. Cloning keeps the saved set for further restores.
std::string Rmf(F& f, int, int) {
    f.DeleteAll();
    for (const auto& region : f.Saved().fields)
        f.Append(region->Clone());
    return {};
}
std::string Save(F& f, int, int) {
    SaveScreen(f, f.Saved().screen);
    return {};
}
std::string Restore(F& f, int, int) {
    DrawScreen(f, f.Saved().screen);
    return {};
}
// The name pattern accepts any number, so the range is checked here: SAVE12 is recognised but
// stores nothing.
std::string SaveN(F& f, int, int n) {
    if (n >= 0 && n < 10)
        SaveScreen(f, f.Saved().screens[size_t(n)]);
    return {};
}
std::string RestoreN(F& f, int, int n) {
    if (n >= 0 && n < 10) {
        DrawScreen(f, f.Saved().screens[size_t(n)]);
        // A numbered screen can be restored once; the slot is emptied, and repeating the word
        // draws nothing until the next save. The unnumbered screen stays stored.
        f.Saved().screens[size_t(n)].reset();
    }
    return {};
}
// Returns the empty text so that a table entry can end with it.
std::string Clear(F& f) {
    H(f).Canvas().Clear(0);
    return {};
}

std::string Yes(bool yes) {
    return yes ? "YES" : "NO";
}

// Counts how often the weekday number has come round since 1 January. If that day has number 3, 5
// January gives (4 + 3) / 7 = 1 with extra 0, but 6 / 7 = 0 with extra -1, where week 1 begins a
// day later.
std::string Woy(int extra) {
    const TDate j = FirstOfYear();
    return Number((Today() - j + DayOfWeek(j) + extra) / 7);
}

// clang-format off
const TRipTextVariable kTable[] = {
    {"ADOW", true, [](F&, int, int) { return Date("www"); }},
    {"ALARM", false, [](F& f, int, int) { return Sound(f, 14); }},
    {"AMPM", true, [](F&, int, int) { return Time("te"); }},
    {"APP#", false, Nothing},
    {"BEEP", false, [](F& f, int, int) { H(f).Beep(); return std::string(); }},
    {"BLIP", false, [](F& f, int, int) { return Sound(f, 16); }},
    {"COFF", false, [](F& f, int, int) { H(f).SetCursorShown(false); return std::string(); }},
    {"CON", false, [](F& f, int, int) { H(f).SetCursorShown(true); return std::string(); }},
    {"CURSOR", true, [](F& f, int, int) { return Yes(H(f).CursorShown()); }},
    {"CURX", true, [](F& f, int, int) { return Number(H(f).TextWindow().column); }},
    {"CURY", true, [](F& f, int, int) { return Number(H(f).TextWindow().row); }},
    {"DATE", true, [](F&, int, int) { return Date("mm/dd/yy"); }},
    {"DATETIME", true, [](F&, int, int) {
         // Date and time come from one reading of the clock, so they agree even at midnight.
         const TDateTime now = Now();
         return FormatDate("www nnn dd ", now.date) + FormatTime("hh:mm:ss", now.time) +
                FormatDate(" yyyy", now.date);
     }},
    {"DAY", true, [](F&, int, int) { return Date("dd"); }},
    {"DOW", true, [](F&, int, int) { return DayOfWeekName(DayOfWeek(Today())); }},
    {"DOY", true, [](F&, int, int) { return Number(Today() - FirstOfYear() + 1); }},
    {"DTW", false, [](F& f, int, int) { H(f).DefineTextWindow(0, 0, 0, 0, false, 0, true); return std::string(); }},
    {"DWAYOFF", false, [](F& f, int, int) { H(f).SetDoorwayMode(false); return std::string(); }},
    {"DWAYON", false, [](F& f, int, int) { H(f).SetDoorwayMode(true); return std::string(); }},
    {"EGW", false, [](F& f, int, int) { return Clear(f); }},
    {"ETW", false, [](F& f, int, int) { H(f).ClearTextWindow(); return std::string(); }},
    {"FYEAR", true, [](F&, int, int) { return Date("yyyy"); }},
    {"HKEYOFF", false, [](F& f, int, int) { f.SetHotKeys(false); return std::string(); }},
    {"HKEYON", false, [](F& f, int, int) { f.SetHotKeys(true); return std::string(); }},
    {"HOUR", true, [](F&, int, int) { return Time("ii"); }},
    {"M", true, M},
    {"MHOUR", true, [](F&, int, int) { return Time("hh"); }},
    {"MIN", true, [](F&, int, int) { return Time("mm"); }},
    {"MKILL", false, [](F& f, int, int) { f.DeleteAll(); return std::string(); }},
    {"MONTH", true, [](F&, int, int) { return MonthName(UnpackDate(Today()).month); }},
    {"MONTHNUM", true, [](F&, int, int) { return Date("mm"); }},
    {"MSTAT", true, [](F&, int, int) { return std::string("YES"); }},
    {"MUSIC", false, [](F& f, int, int) { return Sound(f, 17); }},
    {"PCB", false, [](F& f, int, int) {
         // The image goes back to the place it was taken from; without one the picture is
         // unchanged.
         if (const auto clip = H(f).ClipboardImage())
             PutRipPixmap(H(f).Canvas(), clip->image, clip->x, clip->y);
         return std::string();
     }},
    {"PHASER", false, [](F& f, int, int) { return Sound(f, 18); }},
    {"RCB", false, Rcb},
    {"RESET", false, [](F& f, int, int) {
         H(f).ResetEmulation();
         // Set after the reset, so these are the last window values applied: columns 0 to 79 and
         // rows 0 to 42 in size code 0, with wrap on.
         H(f).DefineTextWindow(0, 0, 79, 42, true, 0, true);
         return Clear(f);
     }},
    {"RESTORE", false, Restore},
    {"RESTORE#", false, RestoreN},
    {"RESTOREALL", false, [](F& f, int p, int n) {
         Rtw(f, p, n);
         Rcb(f, p, n);
         Rmf(f, p, n);
         // The picture comes last, so it covers anything the earlier steps drew.
         return Restore(f, p, n);
     }},
    {"REVPHASER", false, [](F& f, int, int) { return Sound(f, 19); }},
    {"RIPVER", true, [](F&, int, int) { return std::string("RIPSCRIP015440"); }},
    {"RMF", false, Rmf},
    {"RTW", false, Rtw},
    {"SAVE", false, Save},
    {"SAVE#", false, SaveN},
    {"SAVEALL", false, [](F& f, int p, int n) {
         // Uses the same storage as the single save words, so it overwrites their saves; the ten
         // numbered screens are left alone.
         Stw(f, p, n);
         Scb(f, p, n);
         Smf(f, p, n);
         return Save(f, p, n);
     }},
    {"SBAROFF", false, Nothing},
    {"SBARON", false, Nothing},
    {"SCB", false, Scb},
    {"SEC", true, [](F&, int, int) { return Time("ss"); }},
    {"SMF", false, Smf},
    {"STATBAR", true, [](F&, int, int) { return std::string("NO"); }},
    {"STW", false, Stw},
    {"TABOFF", false, Nothing},
    {"TABON", false, Nothing},
    {"TIME", true, [](F&, int, int) { return Time("hh:mm:ss"); }},
    {"TIMEZONE", true, [](F&, int, int) { return std::string("NONE"); }},
    {"TWFONT", true, [](F& f, int, int) { return Number(H(f).FontNumber()); }},
    {"TWH", true, [](F& f, int, int) { const TRipRect c = H(f).TextWindowCells(); return Number(c.bottom - c.top); }},
    {"TWIN", true, [](F& f, int, int) { const TRipRect c = H(f).TextWindowCells(); return Yes(c.left < c.right && c.top < c.bottom); }},
    {"TWW", true, [](F& f, int, int) { const TRipRect c = H(f).TextWindowCells(); return Number(c.right - c.left); }},
    {"TWX0", true, [](F& f, int, int) { return Number(H(f).TextWindow().x0); }},
    {"TWX1", true, [](F& f, int, int) { return Number(H(f).TextWindow().x1); }},
    {"TWY0", true, [](F& f, int, int) { return Number(H(f).TextWindow().y0); }},
    {"TWY1", true, [](F& f, int, int) { return Number(H(f).TextWindow().y1); }},
    {"VT102OFF", false, [](F& f, int, int) { H(f).SetKeyMode(0); return std::string(); }},
    {"VT102ON", false, [](F& f, int, int) { H(f).SetKeyMode(1); return std::string(); }},
    {"WDAY", true, [](F&, int, int) { return Number(DayOfWeek(Today()) & 0xFF); }},
    {"WOY", true, [](F&, int, int) { return Woy(-1); }},
    {"WOYM", true, [](F&, int, int) { return Woy(0); }},
    {"X", true, X},
    {"XY", true, [](F& f, int p, int n) { return X(f, p, n) + ":" + Y(f, p, n); }},
    {"XYM", true, [](F& f, int p, int n) { return X(f, p, n) + ":" + Y(f, p, n) + ":" + M(f, p, n); }},
    {"Y", true, Y},
    {"YEAR", true, [](F&, int, int) { return Date("yy"); }},
};
// clang-format on

// Whether name matches the pattern, "#" taking one or more digits (their value saturates).
bool Matches(std::string_view pattern, std::string_view name, int& number) {
    const size_t hash = pattern.find('#');
    if (hash == std::string_view::npos)
        return pattern == name;
    // At least one character must follow the prefix, so "SAVE" does not match "SAVE#" and is left
    // to its own entry.
    if (name.size() <= hash || name.substr(0, hash) != pattern.substr(0, hash))
        return false;
    const std::string_view digits = name.substr(hash);
    int n = 0;
    for (const char c : digits) {
        // A single non-digit rejects the name; this is how "SAVEALL" passes by "SAVE#" and reaches
        // its own entry.
        if (c < '0' || c > '9')
            return false;
        // Limiting at every digit keeps a long number from overflowing: 99999 goes 9, 99, 999,
        // 9999, 32767. Leading zeros do not matter, so "SAVE07" gives 7.
        n = std::min(n * 10 + (c - '0'), 32767);
    }
    number = n;
    return true;
}

} // namespace

// A view of the static table, valid for the whole run of the program.
std::span<const TRipTextVariable> RipTextVariableTable() {
    return kTable;
}

// Compares exactly, case included, and takes the first match in table order. number is set to 0
// beforehand because a name without "#" does not write it.
const TRipTextVariable* FindRipTextVariable(std::string_view name, int& number) {
    number = 0;
    for (const TRipTextVariable& v : kTable)
        if (Matches(v.name, name, number))
            return &v;
    return nullptr;
}

} // namespace rip
