#include "app/settings.h"

#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

TSettingsBlock gSettings{};
std::string gStartDir;
std::string gMacroFile;
std::function<void()> gMacroLabelsChanged;

template <size_t N> void CopyText(char (&dest)[N], std::string_view text) {
    static_assert(N > 0);
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, N - n);
}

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
    std::string bytes(kConfigFileSize, '\0');
    std::memcpy(bytes.data(), &gSettings.Config, sizeof gSettings.Config);
    std::memcpy(bytes.data() + sizeof gSettings.Config, gSettings.Devices,
                sizeof gSettings.Devices);
    return bytes;
}

void OverlayStoredBytes(std::string_view bytes) {
    size_t n = std::min(bytes.size(), kConfigFileSize);
    size_t first = std::min(n, sizeof gSettings.Config);
    std::memcpy(&gSettings.Config, bytes.data(), first);
    if (n > first)
        std::memcpy(gSettings.Devices, bytes.data() + first, n - first);
}

void NotifyMacroLabels() {
    if (gMacroLabelsChanged)
        gMacroLabelsChanged();
}

} // namespace

TSettingsBlock& Settings() {
    return gSettings;
}

void ResetSettings() {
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
    gStartDir = hostfs::CurrentDirectory();
}

const std::string& CurrentMacroFile() {
    return gMacroFile;
}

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

std::vector<std::string> SetDefaultConfig() {
    TZevlinConfig& c = gSettings.Config;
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

    c.DesktopPattern = FindDesktopPattern(c.DesktopPatternBits);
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

    CopyText(gSettings.Devices[0].Name, "COM1 2400 8N1");
    for (TDevice& d : gSettings.Devices)
        SetDeviceDefaults(d);
    return unfit;
}

bool SaveConfig() {
    std::string bytes = StoredBytes();
    return hostfs::WriteFileAtomically(ConfigFilePath(), bytes);
}

TConfigLoadResult LoadConfig() {
    TConfigLoadResult result;
    const std::string path = ConfigFilePath();
    std::string bytes;
    if (!hostfs::ReadWholeFile(path, bytes)) {
        result.error = errno;
        result.unfitDefaults = SetDefaultConfig();
        // Only a missing file is replaced: one that exists but cannot be read still holds
        // the user's settings.
        if (result.error != ENOENT && hostfs::FileExists(path)) {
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
    if (bytes.size() != kConfigFileSize) {
        // The defaults fill what a short file lacks; the extra bytes of a long one are
        // not ours.
        result.unfitDefaults = SetDefaultConfig();
        result.status = TConfigLoadStatus::WrongSize;
    }
    OverlayStoredBytes(bytes);
    return result;
}

std::string DesktopPatternFile() {
    std::string local = hostfs::JoinPath(gStartDir, "control.ini");
    if (hostfs::FileExists(local))
        return local;
    return hostfs::DirectoryPart(hostfs::ProgramPath()) + "control.ini";
}

bool ParseDesktopPattern(std::string_view value, uint16_t rows[8]) {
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
        if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
            ++p;
        int v = 0;
        auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc())
            break;
        parsed[count++] = uint16_t(v);
        p = next;
    }
    if (count < 8) {
        std::memset(rows, 0, 8 * sizeof(uint16_t));
        return false;
    }
    std::memcpy(rows, parsed, sizeof parsed);
    return true;
}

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

bool LoadMacroFile(const std::string& name) {
    std::string bytes;
    bool ok = hostfs::ReadWholeFile(name, bytes);
    std::memset(&gSettings.MacroKeys, 0, sizeof gSettings.MacroKeys);
    if (ok) {
        std::memcpy(&gSettings.MacroKeys, bytes.data(),
                    std::min(bytes.size(), sizeof gSettings.MacroKeys));
        gMacroFile = name;
    } else {
        gMacroFile.clear();
    }
    NotifyMacroLabels();
    return ok;
}

bool SaveMacroFile(const std::string& name) {
    if (!hostfs::WriteFileAtomically(name, &gSettings.MacroKeys, sizeof gSettings.MacroKeys))
        return false;
    gMacroFile = name;
    return true;
}

void SetMacroLabelsChangedHook(std::function<void()> hook) {
    gMacroLabelsChanged = std::move(hook);
}
