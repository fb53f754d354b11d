// The settings record of one emulation, and the working copy of the emulation in use that
// the emulations, the text window and the main window read in place.
//
// The record is the transfer buffer of the option dialogs and the unpacked form of a
// zvwin.emu record, so it is packed and every offset is checked below.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "the emulation settings record is kept little-endian as it lies in memory");

inline constexpr int kMappableKeys = 55;
inline constexpr int kKeyShiftStates = 4; // unshifted, Shift, Ctrl, Ctrl+Shift
inline constexpr int kKeyStringSize = 64; // with the NUL

enum : int { kKeyUnshifted = 0, kKeyShift = 1, kKeyCtrl = 2, kKeyCtrlShift = 3 };
enum : int16_t { kEnquiryDisable = 0, kEnquiryEnable = 1, kEnquiryCisBPlus = 2 };

#pragma pack(push, 1)

// A screen font description as the font dialog and the record keep it (50 bytes).
struct TLogFontRecord {
    int16_t Height;
    int16_t Width;
    int16_t Escapement;
    int16_t Orientation;
    int16_t Weight;
    uint8_t Italic;
    uint8_t Underline;
    uint8_t StrikeOut;
    uint8_t CharSet;
    uint8_t OutPrecision;
    uint8_t ClipPrecision;
    uint8_t Quality;
    uint8_t PitchAndFamily;
    char FaceName[32];
};

// One emulation's settings (14698 bytes).
struct EmulationType {
    int16_t StrictColor;          // SGR 0 gives attribute 7, not the configured default
    int16_t LineWrap;             // teletype wraps at the right margin
    int16_t DisplayNulls;         // shown in the options dialog only
    int16_t DestructiveBackspace; // BS blanks the cell it moves to
    int16_t AddLfToCr;            // CR also feeds a line
    int16_t StripHighBit;         // received bytes masked to 7 bits
    int32_t ScreenHeight;         // rows, 1 to 50
    int16_t ScreenWidth;          // columns, 80 or 132
    int16_t EnquiryMode;          // kEnquiry...
    char Answerback[20];
    int16_t F10Mapped;
    int16_t F10Menu;
    int16_t NumLockMapped;
    int16_t NumLockKeypadToggle;
    TLogFontRecord Font;
    uint32_t Foreground; // colour reference
    uint32_t Background;
    uint8_t IncomingXlate[256]; // received byte to displayed byte; 0 suppresses it
    uint8_t OutgoingXlate[256]; // queued byte to byte sent
    char KeyMap[kMappableKeys][kKeyShiftStates][kKeyStringSize]; // caret notation; "" unmapped
};

#pragma pack(pop)

static_assert(sizeof(TLogFontRecord) == 50);
static_assert(sizeof(EmulationType) == 14698);

#define ZV_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
ZV_AT(TLogFontRecord, Weight, 8);
ZV_AT(TLogFontRecord, Italic, 10);
ZV_AT(TLogFontRecord, CharSet, 13);
ZV_AT(TLogFontRecord, PitchAndFamily, 17);
ZV_AT(TLogFontRecord, FaceName, 18);
ZV_AT(EmulationType, StrictColor, 0);
ZV_AT(EmulationType, LineWrap, 2);
ZV_AT(EmulationType, DisplayNulls, 4);
ZV_AT(EmulationType, DestructiveBackspace, 6);
ZV_AT(EmulationType, AddLfToCr, 8);
ZV_AT(EmulationType, StripHighBit, 10);
ZV_AT(EmulationType, ScreenHeight, 12);
ZV_AT(EmulationType, ScreenWidth, 16);
ZV_AT(EmulationType, EnquiryMode, 18);
ZV_AT(EmulationType, Answerback, 20);
ZV_AT(EmulationType, F10Mapped, 40);
ZV_AT(EmulationType, F10Menu, 42);
ZV_AT(EmulationType, NumLockMapped, 44);
ZV_AT(EmulationType, NumLockKeypadToggle, 46);
ZV_AT(EmulationType, Font, 48);
ZV_AT(EmulationType, Foreground, 98);
ZV_AT(EmulationType, Background, 102);
ZV_AT(EmulationType, IncomingXlate, 106);
ZV_AT(EmulationType, OutgoingXlate, 362);
ZV_AT(EmulationType, KeyMap, 618);
#undef ZV_AT

// The working copy of the settings of the emulation in use, beside the settings block.
// Zero at start-up; the emulation switch loads it.
EmulationType& EmulationSettings();

// Fills a record with the defaults: strict colour and line wrap on, 25 x 80, enquiry mode
// CIS B+, the "Terminal" font, light grey on dark blue, identity tables, and the key map
// of the terminal that emulation number emulates (none for -1 or a number without one).
void SetDefaultEmulationSettings(EmulationType& record, int emulationNumber = -1);

// Replaces the record's key map with the one the emulated terminal's keyboard sends;
// emptied for an emulation whose terminal has no such keys.
void SetDefaultKeyMap(EmulationType& record, int emulationNumber);
// The mappable keys (indices of the key map) a key capability of the terminal database
// stands for: kcuu1, kcud1, kcuf1, kcub1 and khome the gray key and the keypad's, kbs,
// kf1 to kf9, kf0 as F10; none for any other name.
std::span<const int> TerminfoKeyIndices(std::string_view cap);

// Colour reference forms: an RGB value 0x00bbggrr, or 0x01000000 | palette index.
inline constexpr uint32_t PaletteIndex(uint16_t i) {
    return 0x01000000u | i;
}
