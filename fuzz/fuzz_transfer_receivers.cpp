// Arbitrary peer bytes into each receiving engine: the first byte picks the engine, then
// chunks of bytes arrive with the clock moved between them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/transfer_status.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"
#include "transfer/ascii.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/zmodem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "zv-fuzz-transfer";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d.string();
    }();
    TManualClock clock(100);
    TFakePort port(2048, 2048);
    std::unique_ptr<TAbstractProtocol> p;
    uint8_t pick = data[0] % 9;
    switch (pick) {
    case 0:
        p = std::make_unique<TXmodem>(&port, false, false, 0);
        break;
    case 1: {
        auto x = std::make_unique<TXmodem>(&port, false, false, 0);
        x->SetCheckType(kCheckSum);
        p = std::move(x);
        break;
    }
    case 2:
        p = std::make_unique<TXmodem>(&port, true, false, 0);
        break;
    case 3:
        p = std::make_unique<TXmodem>(&port, true, true, 0);
        break;
    case 4:
        p = std::make_unique<TYmodem>(&port, true, false, 0);
        break;
    case 5:
        p = std::make_unique<TYmodem>(&port, true, true, 0);
        break;
    case 7:
    case 8: // Zmodem headers, ZSINIT, ZFILE and data subpackets, CRC-16 and CRC-32
        p = std::make_unique<TRecoverZmodem>(&port, pick == 8 ? kOptionZmodemCrc32 : 0);
        static_cast<TZmodem*>(p.get())->SetFileManagement(true, false, 1);
        break;
    default:
        p = std::make_unique<TAscii>(&port, 0);
        break;
    }
    p->SetDownloadDirectory(dir);
    if (pick < 4 || pick == 6)
        p->SetFileName(dir + "/x.bin");
    p->SetReceiveMode(2);
    p->StartProtocol(kDirectionReceive);
    size_t i = 1;
    int steps = 0;
    while (steps++ < 4000) {
        if (i < size) {
            size_t n = std::min<size_t>(1 + data[i] % 200, size - i - 1 + 1);
            ++i;
            n = std::min(n, size - i);
            port.PeerSends(std::string(reinterpret_cast<const char*>(data + i), n));
            i += n;
            clock.AdvanceTicks(i < size ? data[i - 1] % 4 : 0);
        } else {
            clock.AdvanceTicks(200); // the line is silent: every wait must end
        }
        if (p->RunProtocolStep())
            break;
        port.TakeSent();
    }
    // Every engine ends on its own: a silent line times out.
    if (steps >= 4000)
        __builtin_trap();
    return 0;
}
