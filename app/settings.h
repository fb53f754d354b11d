// The settings block: the settings record and the ten device records that make up
// zvwin.cnf, the working copy of the current device and the macro-key table. Every
// subsystem reads and writes the fields in place through Settings().
//
// The records are the bytes of the settings file, the macro-key file and the dialogs'
// transfer buffers, so they are packed and every offset is checked below.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the settings records are stored little-endian as they lie in memory");

#pragma pack(push, 1)

// The settings record (1606 bytes). Strings are NUL-terminated; flags are 16-bit 0 or 1;
// radio pairs are two words, the checked one 1; choices are the number of the button.
struct TZevlinConfig {
    char DownloadDir[66];
    char UploadDir[66];
    char ScriptDir[66];
    char RipIconDir[66];
    char ScreenTrapFile[80];
    char CaptureFile[80];
    char LogFile[80];
    char ScrollbackFile[80];
    char PrintFile[80];
    uint16_t LogAutostart;
    uint16_t LogDateTimeStamp;
    char ViewerName[9];
    char ViewerPath[66];
    uint16_t ViewerInternal;
    uint16_t ViewerExternal;
    char EditorName[9];
    char EditorPath[66];
    uint16_t EditorInternal;
    uint16_t EditorExternal;
    char CoverSheetFile[80];
    char FaxNumber[21];
    char FaxFrom[21];
    uint16_t FaxResolutionNormal;
    uint16_t FaxResolutionFine;
    char FaxReceiveDir[80];
    uint16_t OverwriteOld;
    uint16_t SavePartials;
    uint16_t AutoIncrement;
    uint16_t ViewGifs;
    uint16_t BatchSystemDate;
    uint16_t BatchFileDate;
    uint16_t ZmodemCrc16;
    uint16_t ZmodemCrc32;
    uint16_t ZmodemAutostart;
    int32_t KermitMaxPacket;
    int32_t KermitWindows;
    int32_t KermitPadCount;
    int32_t KermitPadChar;
    int32_t KermitTerminator;
    int32_t KermitControlPrefix;
    int32_t KermitRepeatPrefix;
    int32_t KermitHibitPrefix;
    uint16_t KermitCheck1;
    uint16_t KermitCheck2;
    uint16_t KermitCheckCrc;
    uint16_t AsciiUploadCr;
    uint16_t AsciiUploadLf;
    uint16_t AsciiDownloadCr;
    uint16_t AsciiDownloadLf;
    int32_t AsciiEolChar;
    int32_t AsciiPaceChar;
    int32_t AsciiCharDelay;
    int32_t AsciiLineDelay;
    uint16_t AsciiUploadXlate;
    uint16_t AsciiUsePaceChar;
    uint16_t AsciiExpandBlanks;
    uint16_t AsciiExpandTabs;
    uint16_t AsciiUploadDisplay;
    int32_t AsciiDownloadTimeout;
    uint16_t AsciiDownloadXlate;
    uint16_t AsciiStrip8thBit;
    uint16_t AsciiDownloadDisplay;
    uint16_t DesktopPattern;
    uint32_t DesktopForeground;
    uint32_t DesktopBackground;
    uint16_t DesktopPatternBits[8];
    char WallpaperFile[80];
    uint16_t WallpaperDisplay;
    uint16_t ShowToolbar;
    uint16_t ShowMacroBar;
    uint16_t TerminalScrolling;
    uint16_t TerminalFontMode;
    uint16_t TerminalUpdate;
    uint16_t InternationalKeys;
    char DefaultDevice[21];
    char DefaultPhonebook[80];
    uint16_t PhonebookAtStartup;
    uint16_t PhonebookView;
    char MacroFile[80];
    uint16_t KeySelectionTab;
    uint16_t Keyboard101;
    uint16_t EmulationNumber;
    uint16_t RipTrueType;
    uint16_t RipFloodFill;
    uint8_t Reserved1[58]; // not interpreted; written back as read
    uint16_t AnsiMusic;
    uint8_t Reserved2[99]; // not used; written back as read
};

// A modem or serial-line profile (619 bytes).
struct TDevice {
    char Name[21];
    char InitString[41];
    char DialPrefix[15];
    char OkMessage[15];
    char DialSuffix[15];
    char CancelDial[15];
    char ConnectMessage[15];
    char AnswerOn[15];
    char AnswerOff[15];
    char NoConnect1[15];
    char HangupString[23];
    char NoConnect2[15];
    char RedialInterrupt[15];
    char NoConnect3[15];
    char NoConnect4[15];
    int32_t DelayDuring;
    int32_t DelayAfter;
    uint16_t Port;
    uint16_t BaudIndex;
    uint16_t Parity;
    uint16_t DataBits;
    uint16_t StopBits;
    uint16_t FaxCapable;
    uint16_t FaxBaudIndex;
    uint16_t XonXoff;
    uint16_t CtsRts;
    uint16_t DsrDtr;
    uint16_t DteLocked;
    uint16_t IgnoreCarrier;
    uint16_t ConfirmHangup;
    int32_t BreakLength;
    int32_t DtrDelay;
    uint16_t Duplex;
    char Prefixes[10][31]; // dial prefixes A to J
};

// One macro key with one modifier set: the macro text and the macro bar's label.
struct TMacroKeyCell {
    char Text[64];
    char Label[10];
};

// Modifier sets of a macro key, in the order of the cells.
enum : int { kMacroAlt = 0, kMacroAltShift = 1, kMacroAltCtrl = 2, kMacroAltShiftCtrl = 3 };

// The macro keys (2960 bytes), also the whole content of a macro-key file: for each digit
// key 0 to 9 in digit order, its four modifier sets.
struct TMacroKeyTable {
    TMacroKeyCell Keys[10][4];
};

#pragma pack(pop)

inline constexpr int kDeviceCount = 10;
inline constexpr size_t kConfigFileSize = sizeof(TZevlinConfig) + kDeviceCount * sizeof(TDevice);

static_assert(sizeof(TZevlinConfig) == 1606);
static_assert(sizeof(TDevice) == 619);
static_assert(sizeof(TMacroKeyCell) == 74);
static_assert(sizeof(TMacroKeyTable) == 2960);
static_assert(kConfigFileSize == 7796);

#define ZV_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
ZV_AT(TZevlinConfig, DownloadDir, 0);
ZV_AT(TZevlinConfig, UploadDir, 66);
ZV_AT(TZevlinConfig, ScriptDir, 132);
ZV_AT(TZevlinConfig, RipIconDir, 198);
ZV_AT(TZevlinConfig, ScreenTrapFile, 264);
ZV_AT(TZevlinConfig, CaptureFile, 344);
ZV_AT(TZevlinConfig, LogFile, 424);
ZV_AT(TZevlinConfig, ScrollbackFile, 504);
ZV_AT(TZevlinConfig, PrintFile, 584);
ZV_AT(TZevlinConfig, LogAutostart, 664);
ZV_AT(TZevlinConfig, LogDateTimeStamp, 666);
ZV_AT(TZevlinConfig, ViewerName, 668);
ZV_AT(TZevlinConfig, ViewerPath, 677);
ZV_AT(TZevlinConfig, ViewerInternal, 743);
ZV_AT(TZevlinConfig, ViewerExternal, 745);
ZV_AT(TZevlinConfig, EditorName, 747);
ZV_AT(TZevlinConfig, EditorPath, 756);
ZV_AT(TZevlinConfig, EditorInternal, 822);
ZV_AT(TZevlinConfig, EditorExternal, 824);
ZV_AT(TZevlinConfig, CoverSheetFile, 826);
ZV_AT(TZevlinConfig, FaxNumber, 906);
ZV_AT(TZevlinConfig, FaxFrom, 927);
ZV_AT(TZevlinConfig, FaxResolutionNormal, 948);
ZV_AT(TZevlinConfig, FaxResolutionFine, 950);
ZV_AT(TZevlinConfig, FaxReceiveDir, 952);
ZV_AT(TZevlinConfig, OverwriteOld, 1032);
ZV_AT(TZevlinConfig, SavePartials, 1034);
ZV_AT(TZevlinConfig, AutoIncrement, 1036);
ZV_AT(TZevlinConfig, ViewGifs, 1038);
ZV_AT(TZevlinConfig, BatchSystemDate, 1040);
ZV_AT(TZevlinConfig, BatchFileDate, 1042);
ZV_AT(TZevlinConfig, ZmodemCrc16, 1044);
ZV_AT(TZevlinConfig, ZmodemCrc32, 1046);
ZV_AT(TZevlinConfig, ZmodemAutostart, 1048);
ZV_AT(TZevlinConfig, KermitMaxPacket, 1050);
ZV_AT(TZevlinConfig, KermitWindows, 1054);
ZV_AT(TZevlinConfig, KermitPadCount, 1058);
ZV_AT(TZevlinConfig, KermitPadChar, 1062);
ZV_AT(TZevlinConfig, KermitTerminator, 1066);
ZV_AT(TZevlinConfig, KermitControlPrefix, 1070);
ZV_AT(TZevlinConfig, KermitRepeatPrefix, 1074);
ZV_AT(TZevlinConfig, KermitHibitPrefix, 1078);
ZV_AT(TZevlinConfig, KermitCheck1, 1082);
ZV_AT(TZevlinConfig, KermitCheck2, 1084);
ZV_AT(TZevlinConfig, KermitCheckCrc, 1086);
ZV_AT(TZevlinConfig, AsciiUploadCr, 1088);
ZV_AT(TZevlinConfig, AsciiUploadLf, 1090);
ZV_AT(TZevlinConfig, AsciiDownloadCr, 1092);
ZV_AT(TZevlinConfig, AsciiDownloadLf, 1094);
ZV_AT(TZevlinConfig, AsciiEolChar, 1096);
ZV_AT(TZevlinConfig, AsciiPaceChar, 1100);
ZV_AT(TZevlinConfig, AsciiCharDelay, 1104);
ZV_AT(TZevlinConfig, AsciiLineDelay, 1108);
ZV_AT(TZevlinConfig, AsciiUploadXlate, 1112);
ZV_AT(TZevlinConfig, AsciiUsePaceChar, 1114);
ZV_AT(TZevlinConfig, AsciiExpandBlanks, 1116);
ZV_AT(TZevlinConfig, AsciiExpandTabs, 1118);
ZV_AT(TZevlinConfig, AsciiUploadDisplay, 1120);
ZV_AT(TZevlinConfig, AsciiDownloadTimeout, 1122);
ZV_AT(TZevlinConfig, AsciiDownloadXlate, 1126);
ZV_AT(TZevlinConfig, AsciiStrip8thBit, 1128);
ZV_AT(TZevlinConfig, AsciiDownloadDisplay, 1130);
ZV_AT(TZevlinConfig, DesktopPattern, 1132);
ZV_AT(TZevlinConfig, DesktopForeground, 1134);
ZV_AT(TZevlinConfig, DesktopBackground, 1138);
ZV_AT(TZevlinConfig, DesktopPatternBits, 1142);
ZV_AT(TZevlinConfig, WallpaperFile, 1158);
ZV_AT(TZevlinConfig, WallpaperDisplay, 1238);
ZV_AT(TZevlinConfig, ShowToolbar, 1240);
ZV_AT(TZevlinConfig, ShowMacroBar, 1242);
ZV_AT(TZevlinConfig, TerminalScrolling, 1244);
ZV_AT(TZevlinConfig, TerminalFontMode, 1246);
ZV_AT(TZevlinConfig, TerminalUpdate, 1248);
ZV_AT(TZevlinConfig, InternationalKeys, 1250);
ZV_AT(TZevlinConfig, DefaultDevice, 1252);
ZV_AT(TZevlinConfig, DefaultPhonebook, 1273);
ZV_AT(TZevlinConfig, PhonebookAtStartup, 1353);
ZV_AT(TZevlinConfig, PhonebookView, 1355);
ZV_AT(TZevlinConfig, MacroFile, 1357);
ZV_AT(TZevlinConfig, KeySelectionTab, 1437);
ZV_AT(TZevlinConfig, Keyboard101, 1439);
ZV_AT(TZevlinConfig, EmulationNumber, 1441);
ZV_AT(TZevlinConfig, RipTrueType, 1443);
ZV_AT(TZevlinConfig, RipFloodFill, 1445);
ZV_AT(TZevlinConfig, Reserved1, 1447);
ZV_AT(TZevlinConfig, AnsiMusic, 1505);
ZV_AT(TZevlinConfig, Reserved2, 1507);

ZV_AT(TDevice, Name, 0);
ZV_AT(TDevice, InitString, 21);
ZV_AT(TDevice, DialPrefix, 62);
ZV_AT(TDevice, OkMessage, 77);
ZV_AT(TDevice, DialSuffix, 92);
ZV_AT(TDevice, CancelDial, 107);
ZV_AT(TDevice, ConnectMessage, 122);
ZV_AT(TDevice, AnswerOn, 137);
ZV_AT(TDevice, AnswerOff, 152);
ZV_AT(TDevice, NoConnect1, 167);
ZV_AT(TDevice, HangupString, 182);
ZV_AT(TDevice, NoConnect2, 205);
ZV_AT(TDevice, RedialInterrupt, 220);
ZV_AT(TDevice, NoConnect3, 235);
ZV_AT(TDevice, NoConnect4, 250);
ZV_AT(TDevice, DelayDuring, 265);
ZV_AT(TDevice, DelayAfter, 269);
ZV_AT(TDevice, Port, 273);
ZV_AT(TDevice, BaudIndex, 275);
ZV_AT(TDevice, Parity, 277);
ZV_AT(TDevice, DataBits, 279);
ZV_AT(TDevice, StopBits, 281);
ZV_AT(TDevice, FaxCapable, 283);
ZV_AT(TDevice, FaxBaudIndex, 285);
ZV_AT(TDevice, XonXoff, 287);
ZV_AT(TDevice, CtsRts, 289);
ZV_AT(TDevice, DsrDtr, 291);
ZV_AT(TDevice, DteLocked, 293);
ZV_AT(TDevice, IgnoreCarrier, 295);
ZV_AT(TDevice, ConfirmHangup, 297);
ZV_AT(TDevice, BreakLength, 299);
ZV_AT(TDevice, DtrDelay, 303);
ZV_AT(TDevice, Duplex, 307);
ZV_AT(TDevice, Prefixes, 309);

ZV_AT(TMacroKeyCell, Text, 0);
ZV_AT(TMacroKeyCell, Label, 64);
#undef ZV_AT

// The program-wide settings. Zero at start-up; the current emulation's settings record is
// kept by the terminal subsystem.
struct TSettingsBlock {
    TZevlinConfig Config;          // stored in zvwin.cnf
    TDevice Devices[kDeviceCount]; // stored in zvwin.cnf after Config
    TDevice CurrentDevice;         // working copy of the device in use
    TMacroKeyTable MacroKeys;      // the macro-key file's content
};

TSettingsBlock& Settings();

// The text of a fixed-size string field: up to its NUL, and never past the field, so a
// field without its NUL cannot run into the next one.
template <size_t N> std::string_view FieldText(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}
// The same as a string (for a path handed to a file function).
template <size_t N> std::string FieldString(const char (&field)[N]) {
    return std::string(FieldText(field));
}
// Zeroes the block and forgets the current macro file name (the state at start-up).
void ResetSettings();

// A colour reference as the records store one: an RGB value 0x00bbggrr, or 0x01000000 with
// an index of the 20-colour default palette. Anything else is damage.
bool IsStoredColour(uint32_t ref);

// The start directory: the current directory at start-up, as the host spells it.
const std::string& StartDir();
void SetStartDir(std::string dir);
// Records the current directory as the start directory.
void InitStartDir();

// The name of the macro-key file last loaded or saved ("" when none).
const std::string& CurrentMacroFile();

// Writes the start directory, one '/' and name into dest (size bytes with the NUL).
// A result that does not fit is refused: false, dest untouched.
bool JoinStartDir(char* dest, size_t size, std::string_view name);
template <size_t N> bool JoinStartDir(char (&dest)[N], std::string_view name) {
    return JoinStartDir(dest, N, name);
}

// Full path of zvwin.cnf in the start directory.
std::string ConfigFilePath();

// Sets every field that has a default. Returns the names of the path fields whose default
// did not fit (left empty), so that the caller can say so once.
std::vector<std::string> SetDefaultConfig();

// Writes the settings record and the devices to zvwin.cnf, replacing it safely.
// False with errno kept when it cannot.
bool SaveConfig();

enum class TConfigLoadStatus {
    Loaded,             // the file was read
    Created,            // no file: defaults set and written
    CreatedNotWritable, // no file: defaults set, writing failed (error holds errno)
    WrongSize,          // defaults set, then overlaid with the file's bytes (size holds its size)
    Unreadable,         // the file exists but cannot be read: defaults in memory, file left alone
};
struct TConfigLoadResult {
    TConfigLoadStatus status = TConfigLoadStatus::Loaded;
    size_t size = 0;                        // bytes found in the file
    int error = 0;                          // errno of a failed read or write
    std::vector<std::string> unfitDefaults; // as SetDefaultConfig, when defaults were set
    // Fields of the file that were damaged (a string without its NUL, a number out of its
    // range) and were given their defaults: "LogFile", "Devices[2].BaudIndex", ... The file
    // itself is left as it is until settings are next saved.
    std::vector<std::string> repaired;
};
// Reads zvwin.cnf from the start directory into the settings record and the devices.
TConfigLoadResult LoadConfig();

// Takes the bytes of a settings file into the settings record and the devices: a file of
// the wrong size is laid over the defaults; every damaged field then gets its default.
// Returns the names of the damaged fields (empty for a good file, whose bytes are kept
// exactly).
std::vector<std::string> LoadConfigImage(std::string_view bytes);

// Gives every damaged field of the records its default (see TConfigLoadResult::repaired)
// and returns the names of those fields.
std::vector<std::string> RepairConfig(TZevlinConfig& config, TDevice (&devices)[kDeviceCount]);

// Creates the default folders download, upload, scripts and fax below the start directory
// where they are missing. Returns the folders that could not be created, each with the
// errno of the failure (empty on success).
struct TFolderFailure {
    std::string path;
    int error = 0;
};
std::vector<TFolderFailure> CreateDefaultFolders();

// The control panel's INI file with the desktop patterns: control.ini in the start
// directory, else the one installed beside the program.
std::string DesktopPatternFile();
// Reads one pattern value, eight decimal rows separated by blanks; false (rows zeroed) when
// fewer than eight numbers are read. Only the first 31 characters of the value count.
bool ParseDesktopPattern(std::string_view value, uint16_t rows[8]);
// Position of "Weave" among the patterns of section Patterns (keys with an empty value are
// not patterns and are not counted), its rows read into rows. 0 and rows untouched when
// there is no such pattern.
uint16_t FindDesktopPattern(const std::string& iniFile, uint16_t rows[8]);
uint16_t FindDesktopPattern(uint16_t rows[8]);

// Loads a macro-key file into the macro table and makes it the current macro file. When it
// cannot be read, the table is zeroed and the current name emptied. Either way the macro
// bar is told to show its labels again. True when the file was read. A macro text or label
// without its NUL is emptied; their names ("key 3 Alt+Shift text") go to repaired.
bool LoadMacroFile(const std::string& name, std::vector<std::string>* repaired = nullptr);
// Takes the bytes of a macro-key file into the table (zero beyond a short file) and empties
// every text or label without its NUL. Returns the names of the emptied cells.
std::vector<std::string> LoadMacroImage(TMacroKeyTable& table, std::string_view bytes);
// Writes the macro table to the file (replacing it safely) and makes it the current macro
// file. False with errno kept when it cannot; nothing changes then.
bool SaveMacroFile(const std::string& name);

// Empties the macro table and forgets the current macro file (a new, untitled table); the
// macro bar is told.
void NewMacroTable();

// Called after the macro table was replaced, so that the macro bar shows its labels again.
void SetMacroLabelsChangedHook(std::function<void()> hook);
