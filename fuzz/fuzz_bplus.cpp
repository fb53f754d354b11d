// The B+ engine against an arbitrary host: the input is a list of pieces, each raw bytes,
// a well-framed packet (type and data from the input, B checksum or CRC, the next, the
// same or any sequence digit), an ACK digit or a pause, arriving in chunks across steps.
// Framed packets get past the check so that "+", T packets, data, failures and the ACK
// reader's resynchronisation are reached; uploads read a small file the hook confirms.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/transfer_status.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"
#include "transfer/block_check.h"
#include "transfer/bplus.h"

namespace {

std::string gDir;

std::string Frame(int seq, const std::string& body, bool crc) {
    std::string covered = std::string(1, char('0' + seq)) + body + "\x03";
    std::string f = "\x10"
                    "B";
    f += char('0' + seq);
    auto put = [&](uint8_t b) {
        if (b < 0x20 || (b >= 0x80 && b < 0xA0)) {
            f += '\x10';
            f += char(b < 0x80 ? b + 0x40 : b - 0x80 + 0x60);
        } else {
            f += char(b);
        }
    };
    for (char c : body)
        put(uint8_t(c));
    f += '\x03';
    if (crc) {
        uint16_t c =
            Crc16Block(reinterpret_cast<const uint8_t*>(covered.data()), covered.size(), 0xFFFF);
        put(uint8_t(c >> 8));
        put(uint8_t(c));
    } else {
        unsigned sum = 0;
        for (unsigned char ch : covered) {
            sum = ((sum << 1) | (sum >> 7)) & 0xFF;
            sum += ch;
            if (sum > 0xFF)
                sum = (sum + 1) & 0xFF;
        }
        put(uint8_t(sum));
    }
    return f;
}

bool Confirm(TAbstractProtocol&, std::string& path) {
    path = gDir + "/up.bin";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (gDir.empty()) {
        auto d = std::filesystem::temp_directory_path() / "zv-fuzz-bplus";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        gDir = d.string();
        std::ofstream(gDir + "/up.bin") << std::string(3000, 'u');
    }
    TManualClock clock(100);
    TFakePort port(4096, 4096, CBR_2400);
    TBPlus b(&port, (data[0] & 1) ? kOptionHostStarted : 0);
    b.SetDownloadDirectory(gDir);
    b.SetResumeAllowed(data[0] & 2);
    b.SetUploadConfirm(Confirm);
    b.StartProtocol(kDirectionReceive);
    size_t i = 1;
    int seq = 0;
    auto take = [&](size_t n) {
        n = std::min(n, size - i);
        std::string s(reinterpret_cast<const char*>(data + i), n);
        i += n;
        return s;
    };
    std::string pending;
    int steps = 0;
    while (steps++ < 6000) {
        if (pending.empty() && i < size) {
            uint8_t op = data[i++];
            switch (op & 3) {
            case 0:
                pending = take(1 + op / 4);
                break;
            case 1: {
                size_t n = i < size ? data[i++] : 0;
                if (op & 0x40)
                    n *= 5; // long packets too
                std::string body = take(n);
                int s = op & 0x10 ? seq : op & 0x20 ? (op >> 2) % 10 : (seq + 1) % 10;
                seq = s;
                pending = Frame(s, body, op & 0x80);
                break;
            }
            case 2: // an ACK moves the shared sequence on
                seq = (op >> 2) % 10;
                pending = std::string("\x10") + char('0' + seq);
                break;
            default:
                clock.AdvanceTicks(op >> 2);
                break;
            }
        }
        if (!pending.empty()) {
            // In chunks: a piece may end between steps.
            size_t n = std::min<size_t>(pending.size(), 1 + (steps * 37) % 300);
            port.PeerSends(pending.substr(0, n));
            pending.erase(0, n);
        } else if (i >= size) {
            clock.AdvanceTicks(200); // the host is silent: every wait must end
        }
        if (b.RunProtocolStep())
            break;
        port.TakeSent();
    }
    if (steps >= 6000)
        __builtin_trap();
    return 0;
}
