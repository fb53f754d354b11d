// The Kermit engine against an arbitrary peer: the first byte picks the direction, the
// window, the packet length and the check; then records either put raw bytes on the line
// or a well-formed packet (any type, sequence and data, with a good check, so the window
// and file handling are reached). The line delivers in chunks across steps while the
// clock moves.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/transfer_status.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"
#include "transfer/kermit.h"

namespace {

const char kTypes[] = "SFDZBYNEXAQ";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "zv-fuzz-kermit";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::filesystem::create_directories(d / "out");
        FILE* f = std::fopen((d / "out" / "file.bin").c_str(), "wb");
        if (f) {
            for (int i = 0; i < 3000; ++i)
                std::fputc(i * 7 % 256, f);
            std::fclose(f);
        }
        return d.string();
    }();
    SetStatusCode(0);
    TManualClock clock(100);
    TFakePort port(4096, 4096);
    TKermit k(&port, 0);
    uint8_t pick = data[0];
    bool sending = pick & 1;
    k.SetWindowSize(uint16_t((pick >> 1) % 4 == 0 ? 0 : (pick >> 1) % 4 * 9));
    k.SetLongPacketLength(pick & 8 ? 0 : uint16_t(100 + (pick >> 4) * 60));
    int check = 1 + (pick >> 6) % 3;
    k.SetCheckType(int16_t(check == 3 ? kCheckKermit : check));
    if (sending)
        k.SetSendMask(dir + "/out/file.bin");
    k.SetDownloadDirectory(dir);
    k.SetReceiveMode(kExistingOverwrite);
    k.StartProtocol(sending ? kDirectionSend : kDirectionReceive);
    std::string line;
    size_t i = 1;
    int steps = 0;
    while (steps++ < 4000) {
        if (line.empty() && i < size) {
            uint8_t head = data[i++];
            size_t n = std::min<size_t>(head & 0x3F, size - i);
            if (head & 0x80) {
                line.append(reinterpret_cast<const char*>(data + i), n);
            } else {
                uint8_t type = uint8_t(kTypes[(head & 0x40 ? 1 : 0) + n % 10]);
                uint8_t seq = i < size ? uint8_t(data[i] % 64) : 0;
                line += BuildPacket(type, seq, data + i, n, k.Negotiated() ? check : 1, 0, 0, 13);
            }
            i += n;
        }
        // The line delivers a piece at a time.
        size_t piece = std::min<size_t>(line.size(), 1 + steps % 97);
        port.PeerSends(line.substr(0, piece));
        line.erase(0, piece);
        clock.AdvanceTicks(i < size ? steps % 3 : 200);
        if (k.RunProtocolStep())
            break;
        port.TakeSent();
    }
    // A silent line ends every transfer.
    if (steps >= 4000)
        __builtin_trap();
    return 0;
}
