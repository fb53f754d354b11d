// Arbitrary bytes loaded as zvwin.cnf, then used as the program uses the fields: every
// string ends inside its field, every number that picks a table entry is in its range,
// the paths join, the modem strings go out, and the repaired image loads again without a
// repair and keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "terminal/modem_strings.h"
#include "tests/support/fake_port.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

template <size_t N> std::string_view Text(const char (&field)[N]) {
    std::string_view t = FieldText(field);
    Check(t.size() < N && field[t.size()] == '\0');
    return t;
}

std::string Image() {
    std::string bytes(kConfigFileSize, '\0');
    std::memcpy(bytes.data(), &Settings().Config, sizeof(TZevlinConfig));
    std::memcpy(bytes.data() + sizeof(TZevlinConfig), Settings().Devices,
                sizeof Settings().Devices);
    return bytes;
}

// Sends a modem string to the port as the dialer does, up to its first pause.
void Send(TFakePort& port, std::string_view text, size_t field) {
    TPutString put(&port, uint16_t(field));
    Check(put.SetString(std::string(text).c_str()));
    for (int steps = 0; steps < 4 * int(field) + 4; ++steps) {
        int r = put.Step();
        if (r != kPutAgain)
            return;
    }
    std::abort(); // a string never ends
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        SetStartDir("/zv-fuzz/start");
        return true;
    }();
    (void)started;
    ResetSettings();
    LoadConfigImage(std::string_view(reinterpret_cast<const char*>(data), size));

    const TZevlinConfig& c = Settings().Config;
    for (std::string_view folder : {Text(c.DownloadDir), Text(c.UploadDir), Text(c.ScriptDir),
                                    Text(c.RipIconDir), Text(c.FaxReceiveDir)})
        Check(hostfs::JoinPath(folder, "file.zip").size() <= folder.size() + 9);
    for (std::string_view file :
         {Text(c.ScreenTrapFile), Text(c.CaptureFile), Text(c.LogFile), Text(c.ScrollbackFile),
          Text(c.PrintFile), Text(c.CoverSheetFile), Text(c.WallpaperFile),
          Text(c.DefaultPhonebook), Text(c.MacroFile)})
        Check(file.size() < 80);
    for (std::string_view other :
         {Text(c.ViewerName), Text(c.ViewerPath), Text(c.EditorName), Text(c.EditorPath),
          Text(c.FaxNumber), Text(c.FaxFrom), Text(c.DefaultDevice)})
        Check(other.size() < 80);
    Check(c.EmulationNumber <= 33 && c.PhonebookView >= 501 && c.PhonebookView <= 503);
    Check(c.TerminalUpdate <= 2 && c.WallpaperDisplay <= 2 && c.RipFloodFill <= 2);
    Check(c.AsciiUploadCr <= 2 && c.AsciiUploadLf <= 2 && c.AsciiDownloadCr <= 2 &&
          c.AsciiDownloadLf <= 2);
    Check(c.KermitMaxPacket >= 0 && c.KermitMaxPacket <= 1024 && c.KermitWindows >= 0 &&
          c.KermitWindows <= 31);
    Check(c.ZmodemCrc16 + c.ZmodemCrc32 == 1 &&
          c.KermitCheck1 + c.KermitCheck2 + c.KermitCheckCrc == 1);
    Check(IsStoredColour(c.DesktopForeground) && IsStoredColour(c.DesktopBackground));

    TFakePort port;
    for (const TDevice& d : Settings().Devices) {
        Text(d.Name);
        Check(d.Port <= 12 && d.BaudIndex <= 10 && d.Parity <= 4 && d.DataBits <= 1 &&
              d.StopBits <= 1 && d.FaxBaudIndex <= 5 && d.Duplex <= 1);
        Check(d.DelayDuring >= 0 && d.DelayDuring <= 999 && d.DtrDelay >= 0 && d.DtrDelay <= 9999);
        Send(port, Text(d.InitString), sizeof d.InitString);
        Send(port, Text(d.DialPrefix), sizeof d.DialPrefix);
        Send(port, Text(d.HangupString), sizeof d.HangupString);
        for (const auto& prefix : d.Prefixes)
            Send(port, Text(prefix), sizeof prefix);
        for (std::string_view reply :
             {Text(d.OkMessage), Text(d.ConnectMessage), Text(d.NoConnect1), Text(d.NoConnect2),
              Text(d.NoConnect3), Text(d.NoConnect4), Text(d.RedialInterrupt)})
            Check(reply.size() < 15);
        port.TakeSent();
    }

    // Repaired once, the image is good: it loads without a repair and keeps every byte.
    const std::string image = Image();
    ResetSettings();
    Check(LoadConfigImage(image).empty());
    Check(Image() == image);
    return 0;
}
