// Arbitrary replies of the peer to each sending engine: the first byte picks the engine
// (Xmodem family, Ymodem, ASCII with pacing), then chunks of reply bytes arrive with the
// clock moved between them while the engine sends a small batch.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"
#include "transfer/ascii.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "zv-fuzz-senders";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::ofstream(d / "a.txt") << std::string(3000, 'a') << "\nline two\n";
        std::ofstream(d / "b.bin") << std::string(200, '\x18');
        return d.string();
    }();
    TManualClock clock(100);
    TFakePort port(2048, 2048);
    std::unique_ptr<TAbstractProtocol> p;
    uint8_t pick = data[0] % 8;
    switch (pick) {
    case 0:
        p = std::make_unique<TXmodem>(&port, false, false, 0);
        break;
    case 1:
        p = std::make_unique<TXmodem>(&port, true, false, 0);
        break;
    case 2:
        p = std::make_unique<TXmodem>(&port, true, true, 0);
        break;
    case 3:
        p = std::make_unique<TYmodem>(&port, true, false, 0);
        break;
    case 4:
        p = std::make_unique<TYmodem>(&port, true, true, 0);
        break;
    default: {
        auto a = std::make_unique<TAscii>(&port, 0);
        a->waitForPace = pick == 5;
        a->paceChar = '>';
        a->charDelay = pick == 6 ? 1 : 0;
        a->lineDelay = pick == 7 ? 2 : 0;
        p = std::move(a);
        break;
    }
    }
    p->SetSendList({dir + "/a.txt", dir + "/b.bin"});
    p->SetNextFileCallback(NextListedFile);
    p->StartProtocol(kDirectionSend);
    size_t i = 1;
    int steps = 0;
    while (steps++ < 6000) {
        if (i < size) {
            size_t n = std::min<size_t>(1 + data[i] % 64, size - i);
            ++i;
            n = std::min(n, size - i);
            port.PeerSends(std::string(reinterpret_cast<const char*>(data + i), n));
            i += n;
            clock.AdvanceTicks(i < size ? data[i - 1] % 8 : 0);
        } else {
            clock.AdvanceTicks(200); // the peer is silent: every wait must end
        }
        if (p->RunProtocolStep())
            break;
        port.TakeSent();
    }
    // Every engine ends on its own once the peer falls silent.
    if (steps >= 6000)
        __builtin_trap();
    return 0;
}
