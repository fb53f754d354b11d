/*
 * Keeps the program's settings in one static block and moves them to and from a fixed-size file
 * image. Loading lays the file's bytes over the block and then checks the fields listed in the
 * tables below, replacing damaged ones with defaults. The start directory has to be set first,
 * because the settings file's path and the default paths are joined to it. The macro key table
 * sits in the same block but has its own files, and a hook tells the rest of the program when a
 * load or a clear has changed its labels. The desktop pattern comes from an INI file while the
 * defaults are made.
 */
#include "app/settings.h"

#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// Dialogs keep addresses inside this block as their transfer buffers, so it is changed in place
// and never reallocated.
TSettingsBlock gSettings{};
std::string gStartDir;
std::string gMacroFile;
std::function<void()> gMacroLabelsChanged;

// Cuts the text to N - 1 characters and fills the rest with zeros, so a NUL is guaranteed and no
// tail of an earlier, longer text reaches the saved file. A field of 5 given "CONNECT" holds
// "CONN" and the NUL.
template <size_t N> void CopyText(char (&dest)[N], std::string_view text) {
    static_assert(N > 0);
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, N - n);
}

// Leaves Name and Prefixes as they are; a caller that wants them empty has to clear the record
// first.
void SetDeviceDefaults(TDevice& d) {
    CopyText(d.InitString, "ATZ^M");
    CopyText(d.DialPrefix, "ATDT");
    CopyText(d.OkMessage, "OK");
    CopyText(d.DialSuffix, "^M");
    CopyText(d.CancelDial, "^M^M");
    CopyText(d.ConnectMessage, "CONNECT");
    CopyText(d.AnswerOn, "ATS0=1^M");
    CopyText(d.AnswerOff, "ATS0=0^M");
    CopyText(d.NoConnect1, "BUSY");
    CopyText(d.HangupString, "DTR");
    CopyText(d.NoConnect2, "NO CARRIER");
    CopyText(d.RedialInterrupt, "RING");
    CopyText(d.NoConnect3, "NO DIAL");
    CopyText(d.NoConnect4, "VOICE");
    d.DelayDuring = 60;
    d.DelayAfter = 10;
    d.Port = 0;
    d.BaudIndex = 3;
    d.Parity = 0;
    d.DataBits = 1;
    d.StopBits = 0;
    d.FaxCapable = 0;
    d.FaxBaudIndex = 3;
    d.XonXoff = 0;
    d.CtsRts = 1;
    d.DsrDtr = 0;
    d.DteLocked = 1;
    d.IgnoreCarrier = 0;
    d.ConfirmHangup = 1;
    d.BreakLength = 1000;
    d.DtrDelay = 1000;
    d.Duplex = 1;
}

// The stored part of the block as the file holds it.
std::string StoredBytes() {
    // The file is the Config record followed directly by the device array, so kConfigFileSize must
    // cover both. The macro key table is not part of it.
    std::string bytes(kConfigFileSize, '\0');
    std::memcpy(bytes.data(), &gSettings.Config, sizeof gSettings.Config);
    std::memcpy(bytes.data() + sizeof gSettings.Config, gSettings.Devices,
                sizeof gSettings.Devices);
    return bytes;
}

// Copies as much as both sides have: a short image leaves the rest of the block untouched, and
// bytes past kConfigFileSize are ignored. An image 10 bytes longer than Config replaces all of
// Config and the first 10 bytes of Devices.
void OverlayStoredBytes(std::string_view bytes) {
    size_t n = std::min(bytes.size(), kConfigFileSize);
    size_t first = std::min(n, sizeof gSettings.Config);
    std::memcpy(&gSettings.Config, bytes.data(), first);
    if (n > first)
        std::memcpy(gSettings.Devices, bytes.data() + first, n - first);
}

void NotifyMacroLabels() {
    // Calling an empty std::function throws, so the test is needed for as long as no hook is set.
    if (gMacroLabelsChanged)
        gMacroLabelsChanged();
}

} // namespace

TSettingsBlock& Settings() {
    return gSettings;
}

void ResetSettings() {
    // Clears the macro keys along with the settings, but keeps the start directory and the label
    // hook, and does not call the hook.
    std::memset(&gSettings, 0, sizeof gSettings);
    gMacroFile.clear();
}

const std::string& StartDir() {
    return gStartDir;
}
void SetStartDir(std::string dir) {
    gStartDir = std::move(dir);
}
void InitStartDir() {
    // Takes the directory as it is at the moment of the call. Call this before anything changes
    // the current directory, or the settings file will be looked for elsewhere.
    gStartDir = hostfs::CurrentDirectory();
}

const std::string& CurrentMacroFile() {
    return gMacroFile;
}

// The path must fit together with its NUL. When it does not, dest stays untouched, and it is the
// caller that decides what the field holds then.
bool JoinStartDir(char* dest, size_t size, std::string_view name) {
    std::string path = hostfs::JoinPath(gStartDir, name);
    if (!dest || path.size() + 1 > size)
        return false;
    std::memcpy(dest, path.c_str(), path.size() + 1);
    return true;
}

std::string ConfigFilePath() {
    return hostfs::JoinPath(gStartDir, "zvwin.cnf");
}

namespace {

// Works on the records it is given, so the same code fills the live block and the scratch copy
// used for repairs. Returns the names of path fields whose default did not fit; those are left
// empty. Fields it does not assign, such as ViewerPath, WallpaperFile and AnsiMusic, keep what
// they held before.
std::vector<std::string> SetDefaults(TZevlinConfig& c, TDevice (&devices)[kDeviceCount]) {
    std::vector<std::string> unfit;
    auto path = [&unfit](auto& field, const char* fieldName, const char* name) {
        if (!JoinStartDir(field, name)) {
            field[0] = '\0';
            unfit.push_back(fieldName);
        }
    };

    path(c.DownloadDir, "DownloadDir", "download");
    path(c.UploadDir, "UploadDir", "upload");
    path(c.ScriptDir, "ScriptDir", "scripts");
    path(c.RipIconDir, "RipIconDir", "ripicons");
    path(c.ScreenTrapFile, "ScreenTrapFile", "screen.trp");
    path(c.CaptureFile, "CaptureFile", "capture.cap");
    path(c.LogFile, "LogFile", "zvwin.log");
    path(c.ScrollbackFile, "ScrollbackFile", "scroll.sav");
    CopyText(c.PrintFile, "prn");

    c.LogAutostart = 0;
    c.LogDateTimeStamp = 1;
    // The internal and external choices are separate words of a radio group, so both must be set,
    // one to 1 and the other to 0, or RepairConfig will reject the pair.
    c.ViewerInternal = 1;
    c.ViewerExternal = 0;
    c.EditorInternal = 1;
    c.EditorExternal = 0;
    path(c.CoverSheetFile, "CoverSheetFile", "cover.sht");
    CopyText(c.FaxNumber, "");
    CopyText(c.FaxFrom, "");
    c.FaxResolutionNormal = 1;
    c.FaxResolutionFine = 0;
    path(c.FaxReceiveDir, "FaxReceiveDir", "fax");

    c.OverwriteOld = 0;
    c.SavePartials = 1;
    c.AutoIncrement = 1;
    c.ViewGifs = 1;
    c.BatchSystemDate = 0;
    c.BatchFileDate = 1;
    c.ZmodemCrc16 = 0;
    c.ZmodemCrc32 = 1;
    c.ZmodemAutostart = 1;
    c.KermitMaxPacket = 1024;
    c.KermitWindows = 4;
    c.KermitPadCount = 0;
    c.KermitPadChar = 0;
    c.KermitTerminator = 13;
    c.KermitControlPrefix = '#';
    c.KermitRepeatPrefix = '~';
    c.KermitHibitPrefix = 'Y';
    c.KermitCheck1 = 0;
    c.KermitCheck2 = 0;
    c.KermitCheckCrc = 1;
    c.AsciiUploadCr = c.AsciiUploadLf = c.AsciiDownloadCr = c.AsciiDownloadLf = 0;
    c.AsciiEolChar = 10;
    c.AsciiPaceChar = 10;
    c.AsciiCharDelay = 0;
    c.AsciiLineDelay = 0;
    c.AsciiUploadXlate = 0;
    c.AsciiExpandBlanks = 1;
    c.AsciiExpandTabs = 0;
    c.AsciiUploadDisplay = 0;
    c.AsciiDownloadTimeout = 30;
    c.AsciiDownloadXlate = 0;
    c.AsciiStrip8thBit = 0;
    c.AsciiDownloadDisplay = 0;

    // One call yields two values: the pattern's position is returned and its eight rows go into
    // DesktopPatternBits. If the pattern is not found the position is 0 and the rows are not
    // changed.
    c.DesktopPattern = FindDesktopPattern(c.DesktopPatternBits);
    // A top byte of 1 marks a palette index, so this is entry 7 and the background is entry 0.
    // IsStoredColour checks the same form.
    c.DesktopForeground = 0x01000007;
    c.DesktopBackground = 0x01000000;
    c.WallpaperDisplay = 0;
    c.ShowToolbar = 1;
    c.ShowMacroBar = 1;
    c.TerminalScrolling = 0;
    c.TerminalFontMode = 0;
    c.TerminalUpdate = 2;
    // Keystrokes need converting only when the keyboard's code page is not the OEM one;
    // our keyboard code page is 437.
    c.InternationalKeys = 0;

    CopyText(c.DefaultDevice, "COM1 2400 8N1");
    path(c.DefaultPhonebook, "DefaultPhonebook", "zvwin.phn");
    c.PhonebookAtStartup = 0;
    c.PhonebookView = 501;
    path(c.MacroFile, "MacroFile", "default.mac");
    c.KeySelectionTab = 1;
    c.Keyboard101 = 1; // every keyboard we meet has twelve function keys
    c.EmulationNumber = 2;
    c.RipTrueType = 0;
    c.RipFloodFill = 2;

    // Only the first device gets a name, the same text as DefaultDevice above. The modem defaults
    // go to every device.
    CopyText(devices[0].Name, "COM1 2400 8N1");
    for (TDevice& d : devices)
        SetDeviceDefaults(d);
    return unfit;
}

// A string field of a record: its place and size.
struct TTextField {
    const char* name;
    size_t offset;
    size_t size;
};
// A number field and its range; below and above it the field is damaged.
struct TNumberField {
    const char* name;
    size_t offset;
    size_t width; // 2 (16-bit unsigned) or 4 (32-bit signed)
    int64_t min;
    int64_t max;
};
// Radio buttons stored one word each: exactly one of them is 1.
struct TRadioGroup {
    const char* name;
    size_t offset;
    int count;
};

// These macros take name, offset and size from the field itself, so the tables follow a change of
// the record's layout. The name is also the one reported when the field is repaired. A number
// field must be 2 or 4 bytes wide, as GetNumber knows no other widths.
#define ZV_TEXT(type, f)                                                                           \
    TTextField {                                                                                   \
#f, offsetof(type, f), sizeof(type::f)                                                     \
    }
#define ZV_NUM(type, f, lo, hi)                                                                    \
    TNumberField {                                                                                 \
#f, offsetof(type, f), sizeof(type::f), lo, hi                                             \
    }
#define ZV_FLAG(type, f) ZV_NUM(type, f, 0, 1)

constexpr TTextField kConfigTexts[] = {
    ZV_TEXT(TZevlinConfig, DownloadDir),    ZV_TEXT(TZevlinConfig, UploadDir),
    ZV_TEXT(TZevlinConfig, ScriptDir),      ZV_TEXT(TZevlinConfig, RipIconDir),
    ZV_TEXT(TZevlinConfig, ScreenTrapFile), ZV_TEXT(TZevlinConfig, CaptureFile),
    ZV_TEXT(TZevlinConfig, LogFile),        ZV_TEXT(TZevlinConfig, ScrollbackFile),
    ZV_TEXT(TZevlinConfig, PrintFile),      ZV_TEXT(TZevlinConfig, ViewerName),
    ZV_TEXT(TZevlinConfig, ViewerPath),     ZV_TEXT(TZevlinConfig, EditorName),
    ZV_TEXT(TZevlinConfig, EditorPath),     ZV_TEXT(TZevlinConfig, CoverSheetFile),
    ZV_TEXT(TZevlinConfig, FaxNumber),      ZV_TEXT(TZevlinConfig, FaxFrom),
    ZV_TEXT(TZevlinConfig, FaxReceiveDir),  ZV_TEXT(TZevlinConfig, WallpaperFile),
    ZV_TEXT(TZevlinConfig, DefaultDevice),  ZV_TEXT(TZevlinConfig, DefaultPhonebook),
    ZV_TEXT(TZevlinConfig, MacroFile),
};

// A stored value outside its range is replaced when the file is loaded, so a limit raised in a
// dialog must be raised here too, or the user's choice is lost at the next load. EmulationNumber
// runs to 33 for the 34 emulations. Fields missing from these tables, such as DesktopPattern, are
// not checked.
constexpr TNumberField kConfigNumbers[] = {
    ZV_FLAG(TZevlinConfig, LogAutostart),
    ZV_FLAG(TZevlinConfig, LogDateTimeStamp),
    ZV_FLAG(TZevlinConfig, OverwriteOld),
    ZV_FLAG(TZevlinConfig, SavePartials),
    ZV_FLAG(TZevlinConfig, AutoIncrement),
    ZV_FLAG(TZevlinConfig, ViewGifs),
    ZV_FLAG(TZevlinConfig, ZmodemAutostart),
    ZV_NUM(TZevlinConfig, KermitMaxPacket, 0, 1024),
    ZV_NUM(TZevlinConfig, KermitWindows, 0, 31),
    ZV_NUM(TZevlinConfig, KermitPadCount, 0, 255),
    ZV_NUM(TZevlinConfig, KermitPadChar, 0, 255),
    ZV_NUM(TZevlinConfig, KermitTerminator, 0, 255),
    ZV_NUM(TZevlinConfig, KermitControlPrefix, 0, 255),
    ZV_NUM(TZevlinConfig, KermitRepeatPrefix, 0, 255),
    ZV_NUM(TZevlinConfig, KermitHibitPrefix, 0, 255),
    ZV_NUM(TZevlinConfig, AsciiUploadCr, 0, 2),
    ZV_NUM(TZevlinConfig, AsciiUploadLf, 0, 2),
    ZV_NUM(TZevlinConfig, AsciiDownloadCr, 0, 2),
    ZV_NUM(TZevlinConfig, AsciiDownloadLf, 0, 2),
    ZV_NUM(TZevlinConfig, AsciiEolChar, 0, 255),
    ZV_NUM(TZevlinConfig, AsciiPaceChar, 0, 255),
    ZV_NUM(TZevlinConfig, AsciiCharDelay, 0, 1000),
    ZV_NUM(TZevlinConfig, AsciiLineDelay, 0, 1000),
    ZV_FLAG(TZevlinConfig, AsciiUploadXlate),
    ZV_FLAG(TZevlinConfig, AsciiUsePaceChar),
    ZV_FLAG(TZevlinConfig, AsciiExpandBlanks),
    ZV_FLAG(TZevlinConfig, AsciiExpandTabs),
    ZV_FLAG(TZevlinConfig, AsciiUploadDisplay),
    ZV_NUM(TZevlinConfig, AsciiDownloadTimeout, 0, 999),
    ZV_FLAG(TZevlinConfig, AsciiDownloadXlate),
    ZV_FLAG(TZevlinConfig, AsciiStrip8thBit),
    ZV_FLAG(TZevlinConfig, AsciiDownloadDisplay),
    ZV_NUM(TZevlinConfig, WallpaperDisplay, 0, 2),
    ZV_FLAG(TZevlinConfig, ShowToolbar),
    ZV_FLAG(TZevlinConfig, ShowMacroBar),
    ZV_NUM(TZevlinConfig, TerminalScrolling, 0, 1),
    ZV_NUM(TZevlinConfig, TerminalFontMode, 0, 1),
    ZV_NUM(TZevlinConfig, TerminalUpdate, 0, 2),
    ZV_FLAG(TZevlinConfig, InternationalKeys),
    ZV_FLAG(TZevlinConfig, PhonebookAtStartup),
    ZV_NUM(TZevlinConfig, PhonebookView, 501, 503),
    ZV_FLAG(TZevlinConfig, KeySelectionTab),
    ZV_FLAG(TZevlinConfig, Keyboard101),
    ZV_NUM(TZevlinConfig, EmulationNumber, 0, 33),
    ZV_FLAG(TZevlinConfig, RipTrueType),
    ZV_NUM(TZevlinConfig, RipFloodFill, 0, 2),
    ZV_FLAG(TZevlinConfig, AnsiMusic),
};

// Only the first word of a group is named; the others must follow it in the record without a gap.
// KermitCheck1 with a count of 3 also covers KermitCheck2 and KermitCheckCrc.
constexpr TRadioGroup kConfigRadios[] = {
    {"ViewerInternal", offsetof(TZevlinConfig, ViewerInternal), 2},
    {"EditorInternal", offsetof(TZevlinConfig, EditorInternal), 2},
    {"FaxResolutionNormal", offsetof(TZevlinConfig, FaxResolutionNormal), 2},
    {"BatchSystemDate", offsetof(TZevlinConfig, BatchSystemDate), 2},
    {"ZmodemCrc16", offsetof(TZevlinConfig, ZmodemCrc16), 2},
    {"KermitCheck1", offsetof(TZevlinConfig, KermitCheck1), 3},
};

// Colour references: an RGB value or an index of the 20-colour palette.
constexpr size_t kConfigColours[] = {offsetof(TZevlinConfig, DesktopForeground),
                                     offsetof(TZevlinConfig, DesktopBackground)};

constexpr TTextField kDeviceTexts[] = {
    ZV_TEXT(TDevice, Name),
    ZV_TEXT(TDevice, InitString),
    ZV_TEXT(TDevice, DialPrefix),
    ZV_TEXT(TDevice, OkMessage),
    ZV_TEXT(TDevice, DialSuffix),
    ZV_TEXT(TDevice, CancelDial),
    ZV_TEXT(TDevice, ConnectMessage),
    ZV_TEXT(TDevice, AnswerOn),
    ZV_TEXT(TDevice, AnswerOff),
    ZV_TEXT(TDevice, NoConnect1),
    ZV_TEXT(TDevice, HangupString),
    ZV_TEXT(TDevice, NoConnect2),
    ZV_TEXT(TDevice, RedialInterrupt),
    ZV_TEXT(TDevice, NoConnect3),
    ZV_TEXT(TDevice, NoConnect4),
};

// Prefixes is in neither device table, being an array of texts; RepairConfig checks it separately.
constexpr TNumberField kDeviceNumbers[] = {
    ZV_NUM(TDevice, DelayDuring, 0, 999),
    ZV_NUM(TDevice, DelayAfter, 0, 999),
    ZV_NUM(TDevice, Port, 0, 12),
    ZV_NUM(TDevice, BaudIndex, 0, 10),
    ZV_NUM(TDevice, Parity, 0, 4),
    ZV_NUM(TDevice, DataBits, 0, 1),
    ZV_NUM(TDevice, StopBits, 0, 1),
    ZV_FLAG(TDevice, FaxCapable),
    ZV_NUM(TDevice, FaxBaudIndex, 0, 5),
    ZV_FLAG(TDevice, XonXoff),
    ZV_FLAG(TDevice, CtsRts),
    ZV_FLAG(TDevice, DsrDtr),
    ZV_FLAG(TDevice, DteLocked),
    ZV_FLAG(TDevice, IgnoreCarrier),
    ZV_FLAG(TDevice, ConfirmHangup),
    ZV_NUM(TDevice, BreakLength, 0, 9999),
    ZV_NUM(TDevice, DtrDelay, 0, 9999),
    ZV_NUM(TDevice, Duplex, 0, 1),
};

#undef ZV_TEXT
#undef ZV_NUM
#undef ZV_FLAG

// A 16-bit field is read as unsigned, so a stored 0xFFFF counts as 65535 and fails the upper
// limit, while a 32-bit field can also fall below its minimum. Copying the bytes avoids reading
// through a pointer of the wrong type.
int64_t GetNumber(const uint8_t* record, const TNumberField& f) {
    if (f.width == 2) {
        uint16_t v;
        std::memcpy(&v, record + f.offset, 2);
        return v;
    }
    int32_t v;
    std::memcpy(&v, record + f.offset, 4);
    return v;
}

// A text field without a NUL would be read past its end as a C string, so this is the test for a
// damaged one.
bool HasNul(const uint8_t* p, size_t size) {
    return std::memchr(p, 0, size) != nullptr;
}

// The defaults, made only when a damaged field needs them (they read the control panel's
// INI file).
class TLazyDefaults {
public:
    const uint8_t* Config() { return Bytes(&config_); }
    const uint8_t* Device(int k) { return Bytes(&devices_[k]); }

private:
    template <typename T> const uint8_t* Bytes(const T* part) {
        // The first request fills the Config defaults and those of all devices together; later
        // requests reuse them. The records start zeroed, so fields SetDefaults does not assign
        // have zero or empty text as their default.
        if (!made_) {
            SetDefaults(config_, devices_);
            made_ = true;
        }
        return reinterpret_cast<const uint8_t*>(part);
    }
    bool made_ = false;
    TZevlinConfig config_{};
    TDevice devices_[kDeviceCount]{};
};

// Repairs one record against its defaults; names of damaged fields go to repaired with the
// prefix.
template <size_t NT, size_t NN, typename Defaults>
void RepairRecord(uint8_t* record, Defaults defaults, const TTextField (&texts)[NT],
                  const TNumberField (&numbers)[NN], const std::string& prefix,
                  std::vector<std::string>& repaired) {
    // The same offset serves the record and its defaults, so both must be of the same type.
    // defaults() is called only here, which is what keeps the INI file unread while the record is
    // intact.
    auto restore = [&](const char* name, size_t offset, size_t size) {
        std::memcpy(record + offset, defaults() + offset, size);
        repaired.push_back(prefix + name);
    };
    for (const TTextField& f : texts)
        if (!HasNul(record + f.offset, f.size))
            restore(f.name, f.offset, f.size);
    for (const TNumberField& f : numbers) {
        // For example, a KermitWindows of 40 exceeds 31, so the default 4 is copied over it and
        // "KermitWindows" is reported.
        int64_t v = GetNumber(record, f);
        if (v < f.min || v > f.max)
            restore(f.name, f.offset, f.width);
    }
}

} // namespace

// A top byte of 0 means a plain RGB value, and 1 means a palette index below 20. So 0x00FFFFFF and
// 0x01000013 (index 19) pass, while 0x01000014 and 0x02000000 do not.
bool IsStoredColour(uint32_t ref) {
    uint32_t kind = ref >> 24;
    return kind == 0 || (kind == 1 && (ref & 0xFFFFFF) < 20);
}

std::vector<std::string> SetDefaultConfig() {
    return SetDefaults(gSettings.Config, gSettings.Devices);
}

// Repairs the records in place and returns the names of the fields it replaced; an empty list
// means that no check failed. The records are handled as bytes because the tables address fields
// by offset.
std::vector<std::string> RepairConfig(TZevlinConfig& config, TDevice (&devices)[kDeviceCount]) {
    TLazyDefaults defaults;
    auto dc = [&defaults] { return defaults.Config(); };
    std::vector<std::string> repaired;
    auto* c = reinterpret_cast<uint8_t*>(&config);
    RepairRecord(c, dc, kConfigTexts, kConfigNumbers, "", repaired);
    for (const TRadioGroup& g : kConfigRadios) {
        int ones = 0, others = 0;
        for (int i = 0; i < g.count; ++i) {
            uint16_t v;
            std::memcpy(&v, c + g.offset + 2 * size_t(i), 2);
            if (v == 1)
                ++ones;
            else if (v != 0)
                ++others;
        }
        // The whole group is restored, as no single word can be called the wrong one. The words 0
        // 0 0, 1 1 0 and 1 0 2 all fail; the last has a single 1 but also a value that is neither
        // 0 nor 1.
        if (ones != 1 || others != 0) {
            std::memcpy(c + g.offset, dc() + g.offset, 2 * size_t(g.count));
            repaired.push_back(g.name);
        }
    }
    for (size_t offset : kConfigColours) {
        uint32_t ref;
        std::memcpy(&ref, c + offset, 4);
        if (!IsStoredColour(ref)) {
            std::memcpy(c + offset, dc() + offset, 4);
            repaired.push_back(offset == offsetof(TZevlinConfig, DesktopForeground)
                                   ? "DesktopForeground"
                                   : "DesktopBackground");
        }
    }

    for (int k = 0; k < kDeviceCount; ++k) {
        auto* d = reinterpret_cast<uint8_t*>(&devices[k]);
        auto dd = [&defaults, k] { return defaults.Device(k); };
        // Tells the devices apart in the report, as in "Devices[2].Port".
        const std::string prefix = "Devices[" + std::to_string(k) + "].";
        RepairRecord(d, dd, kDeviceTexts, kDeviceNumbers, prefix, repaired);
        for (int p = 0; p < 10; ++p) {
            char* prefixText = devices[k].Prefixes[p];
            if (!HasNul(reinterpret_cast<const uint8_t*>(prefixText),
                        sizeof devices[k].Prefixes[p])) {
                // A prefix has no default text, so a damaged one is emptied instead of restored.
                std::memset(prefixText, 0, sizeof devices[k].Prefixes[p]);
                repaired.push_back(prefix + "Prefixes[" + std::to_string(p) + "]");
            }
        }
    }
    return repaired;
}

// Writes the live block as it stands, without checking ranges. LoadConfig reads errno straight
// after a failure, so nothing that may change errno should be added after the write.
bool SaveConfig() {
    std::string bytes = StoredBytes();
    return hostfs::WriteFileAtomically(ConfigFilePath(), bytes);
}

// Leaves the block filled whatever happens: from the file, from defaults, or from a mix of both.
// The result tells which, along with the repaired fields and the defaults that did not fit.
TConfigLoadResult LoadConfig() {
    TConfigLoadResult result;
    const std::string path = ConfigFilePath();
    std::string bytes;
    if (!hostfs::ReadWholeFile(path, bytes)) {
        // errno is saved first because making the defaults reads files and could overwrite it.
        result.error = errno;
        result.unfitDefaults = SetDefaultConfig();
        // Only a missing file is replaced: one that exists but cannot be read still holds
        // the user's settings.
        if (result.error != ENOENT && hostfs::FileExists(path)) {
            // Returns before SaveConfig so the existing file is not overwritten; the program goes
            // on with defaults in memory.
            result.status = TConfigLoadStatus::Unreadable;
            return result;
        }
        if (SaveConfig()) {
            result.status = TConfigLoadStatus::Created;
            result.error = 0;
        } else {
            result.status = TConfigLoadStatus::CreatedNotWritable;
            result.error = errno;
        }
        return result;
    }
    result.size = bytes.size();
    // The defaults go in before the overlay, so fields beyond the end of a short file have
    // sensible values. A file of the right size covers every stored byte and needs none.
    if (bytes.size() != kConfigFileSize) {
        result.unfitDefaults = SetDefaultConfig();
        result.status = TConfigLoadStatus::WrongSize;
    }
    OverlayStoredBytes(bytes);
    // Must follow the overlay, as it is the file's bytes that need checking. This runs for a file
    // of the wrong size too, where a field may be half file and half default.
    result.repaired = RepairConfig(gSettings.Config, gSettings.Devices);
    return result;
}

std::vector<std::string> LoadConfigImage(std::string_view bytes) {
    // The defaults fill what a short file lacks; the extra bytes of a long one are not ours.
    if (bytes.size() != kConfigFileSize)
        SetDefaultConfig();
    OverlayStoredBytes(bytes);
    return RepairConfig(gSettings.Config, gSettings.Devices);
}

// Uses the fixed names under the start directory, not the folders now set in Config. A failure is
// recorded with its errno and the remaining folders are still tried.
std::vector<TFolderFailure> CreateDefaultFolders() {
    std::vector<TFolderFailure> failures;
    for (const char* name : {"download", "upload", "scripts", "fax"}) {
        std::string path = hostfs::JoinPath(gStartDir, name);
        if (!hostfs::MakeDirectory(path))
            failures.push_back({path, errno});
    }
    return failures;
}

// A control.ini in the start directory takes precedence over the one beside the program. The
// second path is returned without a test that it exists.
std::string DesktopPatternFile() {
    std::string local = hostfs::JoinPath(gStartDir, "control.ini");
    if (hostfs::FileExists(local))
        return local;
    return hostfs::DirectoryPart(hostfs::ProgramPath()) + "control.ini";
}

bool ParseDesktopPattern(std::string_view value, uint16_t rows[8]) {
    // 31 characters are just enough for eight numbers of three digits with seven blanks between
    // them (8 * 3 + 7); anything further is ignored.
    value = value.substr(0, 31);
    const char* p = value.data();
    const char* end = p + value.size();
    uint16_t parsed[8];
    int count = 0;
    auto isBlank = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
    };
    while (count < 8) {
        while (p < end && isBlank(*p))
            ++p;
        // from_chars does not accept a leading '+', so it is skipped here. In "+-5" it is left in
        // place so that parsing stops, since skipping it would let -5 through.
        if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
            ++p;
        int v = 0;
        auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc())
            break;
        // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
        parsed[count++] = uint16_t(v);
        p = next;
    }
    // Fewer than eight numbers give an all-zero pattern, not a partly filled one.
    if (count < 8) {
        std::memset(rows, 0, 8 * sizeof(uint16_t));
        return false;
    }
    std::memcpy(rows, parsed, sizeof parsed);
    return true;
}

// Returns how many patterns with a value come before "Weave". With the keys A (empty), B, C and
// Weave the result is 2. A return of 0 means either that it is first or that it was not found, and
// in the second case rows is untouched. A Weave whose value does not parse still returns its
// position, with rows zeroed.
uint16_t FindDesktopPattern(const std::string& iniFile, uint16_t rows[8]) {
    uint16_t position = 0;
    for (const std::string& key : ProfileSectionKeys(iniFile, "Patterns")) {
        std::string value = ReadProfileString(iniFile, "Patterns", key);
        if (value.empty())
            continue; // not listed as a pattern, so not counted
        if (hostfs::EqualsIgnoringCase(key, "Weave")) {
            ParseDesktopPattern(value, rows);
            return position;
        }
        ++position;
    }
    return 0;
}

uint16_t FindDesktopPattern(uint16_t rows[8]) {
    return FindDesktopPattern(DesktopPatternFile(), rows);
}

// Clearing first means a short image leaves the remaining keys empty, and an empty one gives an
// empty table. Extra bytes are ignored. A text or label without a NUL is emptied and reported.
std::vector<std::string> LoadMacroImage(TMacroKeyTable& table, std::string_view bytes) {
    std::memset(&table, 0, sizeof table);
    std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
    // The order must match the second index of Keys: a bad label in Keys[3][2] is reported as "key
    // 3 Alt+Ctrl label".
    static const char* const kSets[] = {"Alt", "Alt+Shift", "Alt+Ctrl", "Alt+Shift+Ctrl"};
    std::vector<std::string> repaired;
    auto check = [&](char* field, size_t size, int key, int set, const char* what) {
        if (std::memchr(field, 0, size))
            return;
        std::memset(field, 0, size);
        repaired.push_back("key " + std::to_string(key) + " " + kSets[set] + " " + what);
    };
    for (int k = 0; k < 10; ++k)
        for (int s = 0; s < 4; ++s) {
            TMacroKeyCell& cell = table.Keys[k][s];
            check(cell.Text, sizeof cell.Text, k, s, "text");
            check(cell.Label, sizeof cell.Label, k, s, "label");
        }
    return repaired;
}

// A failed read does not keep the old macros: the table and the current file name are both
// cleared, so a later save cannot take the old name for the file of an empty table.
bool LoadMacroFile(const std::string& name, std::vector<std::string>* repaired) {
    std::string bytes;
    bool ok = hostfs::ReadWholeFile(name, bytes);
    std::vector<std::string> damaged = LoadMacroImage(gSettings.MacroKeys, ok ? bytes : "");
    if (ok)
        gMacroFile = name;
    else
        gMacroFile.clear();
    if (repaired)
        *repaired = std::move(damaged);
    // Called after a failure as well, since the labels have changed then too, and last, so that
    // the hook finds the table and the file name already updated.
    NotifyMacroLabels();
    return ok;
}

// Writes the table's raw bytes, the layout LoadMacroImage reads back. The name becomes current
// only after a successful write, and the hook is not called because saving changes no label.
bool SaveMacroFile(const std::string& name) {
    if (!hostfs::WriteFileAtomically(name, &gSettings.MacroKeys, sizeof gSettings.MacroKeys))
        return false;
    gMacroFile = name;
    return true;
}

void NewMacroTable() {
    std::memset(&gSettings.MacroKeys, 0, sizeof gSettings.MacroKeys);
    gMacroFile.clear();
    NotifyMacroLabels();
}

// Replaces any earlier hook, and an empty function turns notification off. The hook is not called
// here, so labels already loaded have to be shown by the caller.
void SetMacroLabelsChangedHook(std::function<void()> hook) {
    gMacroLabelsChanged = std::move(hook);
}
