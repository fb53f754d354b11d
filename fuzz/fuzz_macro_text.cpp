// Arbitrary macro texts through ExecuteMacroText with a host that records: no crash, no
// hang, and a text that is no command reaches the host as one send.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/macro_commands.h"

namespace {

// Runs one input twice against a recording host, once through RunMacroCommand and once through
// ExecuteMacroText, and aborts when the two disagree. The input's first byte sets the host's idle
// and entry flags, and the rest is the macro text. The host does no real work: it counts sends and
// bytes, keeps toggles and line settings so that later reads see earlier writes, and aborts on
// values outside its ranges. The first run's result tells whether the text is a command, and the
// second run's counters are held against it.
class TSink : public TMacroHost {
public:
    void SendText(std::string_view text) override {
        ++sends;
        bytes += text.size();
    }
    bool IsIdle() override { return idle; }
    bool CurrentEntry(TMacroEntry& e) override {
        // Both texts contain an @ word themselves, so expanding the inserted text over again would
        // make it grow. The fields are filled even when the result is false; only the result tells
        // whether there is an entry.
        e.password = "pw@PASSWORD";
        e.userId = "@USERID";
        e.protocol = 7;
        return entry;
    }
    void MenuCommand(int) override { ++calls; }
    bool Toggle(TMacroToggle t) override { return toggles & (1u << int(t)); }
    void SetToggle(TMacroToggle t, bool on) override {
        // One bit per toggle, so its value must stay below the width of unsigned. With toggles at
        // 1, turning on toggle 2 gives 5, and turning it off gives 1 again.
        toggles = on ? toggles | (1u << int(t)) : toggles & ~(1u << int(t));
    }
    void SetCaptureFile(const std::string&) override { ++calls; }
    void SelectDevice(const std::string&) override { ++calls; }
    TMacroLine WorkingLine() override { return line; }
    void SetWorkingLine(const TMacroLine& l) override {
        if (l.baudIndex > 9 || l.parity > 4 || l.dataBits > 1 || l.stopBits > 1)
            std::abort();
        line = l;
    }
    void SetEmulation(int n) override {
        if (n < 0)
            std::abort();
    }
    void Exit() override { ++calls; }
    void OpenLog(const std::string&) override { ++calls; }
    void CloseLog() override { ++calls; }
    void StampLog(const std::string&) override { ++calls; }
    void StartDownload(int p, const std::string&) override { CheckProtocol(p); }
    void StartUpload(int p, const std::string&) override { CheckProtocol(p); }
    void StartBPlus() override { ++calls; }
    void Quicklearn(const std::string&) override { ++calls; }
    void CompileScript(const std::string&) override { ++calls; }
    void RunScript(const std::string&) override { ++calls; }
    void DebugScript(const std::string&) override { ++calls; }
    void TrapScreen(const std::string&) override { ++calls; }
    void RunShell(const std::string&, const std::string&) override { ++calls; }
    void ViewFile(const std::string&) override { ++calls; }
    void EditFile(const std::string&) override { ++calls; }
    void ViewPictures(const std::string&) override { ++calls; }
    void Unavailable(const TMacroCommand&) override { ++calls; }
    std::string DownloadFolder() override { return "/dl"; }
    std::string UploadFolder() override { return "/up"; }
    std::string ScriptFolder() override { return "scripts"; }
    std::string ConfiguredLogFile() override { return "zvwin.log"; }
    bool FileExists(const std::string&) override { return false; }

    static void CheckProtocol(int p) {
        // Both transfer directions accept 0 to 8; the entry's protocol, 7, lies inside that range.
        if (p < 0 || p > 8)
            std::abort();
    }
    bool idle = true, entry = false;
    unsigned toggles = 0;
    TMacroLine line;
    int sends = 0, calls = 0;
    size_t bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The flag byte must exist before data + 1 and size - 1 are formed; a single byte is valid and
    // gives an empty text.
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TSink sink;
    sink.idle = data[0] & 1;
    sink.entry = data[0] & 2;
    bool command = RunMacroCommand(text, sink);
    // A fresh host, since the first run may have changed the toggles and the line; only the two
    // input flags carry over.
    TSink again;
    again.idle = sink.idle;
    again.entry = sink.entry;
    ExecuteMacroText(text, again);
    // A command sends nothing; other text is one send, at most the entry's texts longer.
    if (command != (again.sends == 0) || again.sends > 1)
        std::abort();
    // Twelve bytes for each input byte: a 3-byte text may send up to 36, and an empty one must
    // send none. The longest text the entry supplies has 11 bytes.
    if (!command && again.bytes > text.size() * 12)
        std::abort();
    return 0;
}
