// Arbitrary bytes from the line through the session's pump: the received-data path with its
// automatic starts (the Zmodem start sequence, the B+ enquiry and its pending start), the
// outgoing ring and half duplex. No crash, no hang, the cursor stays on the screen. The
// first byte picks the settings; then each piece is a length byte and the bytes that
// arrive together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/device_binding.h"
#include "app/settings.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/session.h"
#include "tests/support/fake_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    ++data, --size;
    // The emulation settings file goes to a folder of the fuzzer's own.
    static const std::string folder = [] {
        auto p = std::filesystem::temp_directory_path() / "zv_fuzz_session";
        std::filesystem::create_directories(p);
        return p.string();
    }();
    ResetSettings();
    SetStartDir(folder);
    SetDefaultConfig();
    Settings().Config.ZmodemAutostart = pick & 1;
    Settings().CurrentDevice = Settings().Devices[0];
    Settings().CurrentDevice.Duplex = (pick & 2) ? 0 : 1;
    auto port = std::make_unique<TFakePort>();
    TFakePort* line = port.get();
    CurrentPort() = std::move(port);
    {
        TSession session;
        session.PortChanged();
        session.SetEmulation(pick & 4 ? kEmulationAnsi : kEmulationTty);
        EmulationSettings().EnquiryMode = int16_t((pick >> 3) % 3);
        EmulationSettings().StripHighBit = (pick & 0x20) ? 1 : 0;
        TEmulation* e = session.Emulation();
        e->Create();
        while (size > 0) {
            size_t n = std::min<size_t>(data[0], size - 1);
            line->PeerSends(std::string_view(reinterpret_cast<const char*>(data + 1), n));
            data += n + 1;
            size -= n + 1;
            if (n > 0 && (data[-1] & 0x40))
                e->SendByte(data[-1]);
            session.PumpOnLine();
            if (session.BPlusPending() && (n & 1))
                session.ClearBPlusPending();
            if (e->GetCursorCol() < 0 || e->GetCursorCol() >= e->GetColumns() ||
                e->GetCursorRow() < 0 || e->GetCursorRow() >= e->GetRows())
                std::abort();
            line->TakeSent();
        }
        session.PumpOnTimer();
    }
    CurrentPort().reset();
    return 0;
}
