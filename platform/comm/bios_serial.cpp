/*
 * Answers a register-style serial call by translating it into operations on a host device. Each
 * port has a slot that stays empty until service 0 opens its device; later services work through
 * that slot and fail with a time-out while it is empty. Status is computed afresh from the device
 * on each call, except for the modem lines and control bits remembered between calls.
 */
#include "platform/comm/bios_serial.h"

#include "platform/comm/comm_driver.h"
#include "platform/comm/serial_device.h"

#include <array>
#include <memory>

namespace {

// The BIOS waited about a second for the transmitter or for a byte.
constexpr int kServiceTimeoutMs = 1000;

struct TBiosPort {
    TSerialDevice dev;
    uint8_t lines = 0;  // MS_ state bits as last read
    uint8_t mcr = 0x03; // DTR and RTS: raised when the device is opened
};

std::array<std::unique_ptr<TBiosPort>, kBiosSerialPorts> gBios;

constexpr uint16_t kRates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

uint8_t LineStatus(TBiosPort& b) {
    uint8_t s = 0;
    if (b.dev.HostInputCount() > 0)
        s |= LS_DATA_READY;
    // Both bits need an empty host queue as well as a writable device, so they mean that earlier
    // bytes have left.
    if (b.dev.HostOutputCount() == 0 && b.dev.WaitWritable(0))
        s |= LS_THRE | LS_TEMT;
    return s;
}

// The modem status register: the change bits since the last read.
uint8_t ModemStatus(TBiosPort& b) {
    uint8_t now = b.dev.ModemLines();
    uint8_t deltas = ModemChangeBits(b.lines, now);
    // Reading consumes the changes: a second read with steady lines reports none.
    b.lines = now;
    return uint8_t(now | deltas);
}

void Initialise(TBiosRegs& r, int port) {
    std::unique_ptr<TBiosPort>& slot = gBios[size_t(port)];
    // An open port keeps its device and only takes the new settings; a failed open leaves the slot
    // empty, so the next call tries again.
    if (!slot) {
        auto b = std::make_unique<TBiosPort>();
        TCommOpenFailure why;
        why.port = port;
        int rc = b->dev.Open(CommDevicePath(port), why);
        SetCommOpenFailure(why);
        if (rc != 0) {
            r.SetAX(LS_TIMEOUT, 0);
            return;
        }
        b->lines = b->dev.ModemLines();
        slot = std::move(b);
    }
    uint8_t al = r.AL();
    DCB dcb{};
    // For example, AL = 0xE3 gives rate index 7 (9600), 8 data bits, one stop bit and no parity.
    dcb.BaudRate = kRates[al >> 5];
    dcb.ByteSize = uint8_t(5 + (al & 0x03));
    dcb.StopBits = (al & 0x04) ? TWOSTOPBITS : ONESTOPBIT;
    switch ((al >> 3) & 0x03) {
    case 1:
        dcb.Parity = ODDPARITY;
        break;
    case 3:
        dcb.Parity = EVENPARITY;
        break;
    default:
        dcb.Parity = NOPARITY;
        break;
    }
    slot->dev.ApplySettings(dcb);
    r.SetAX(LineStatus(*slot), ModemStatus(*slot));
}

} // namespace

void BiosInt14(TBiosRegs& r) {
    int port = r.dx;
    if (port >= kBiosSerialPorts) {
        r.SetAX(LS_TIMEOUT, 0);
        return;
    }
    // Tested before the slot lookup, so the probe succeeds on a port not yet opened.
    if (r.ax == 0xF4FF) {
        r.ax = 0;
        return;
    }
    if (r.AH() == 0) {
        Initialise(r, port);
        return;
    }
    TBiosPort* b = gBios[size_t(port)].get();
    if (!b) {
        r.SetAX(LS_TIMEOUT, r.AL());
        return;
    }
    switch (r.AH()) {
    case 1: { // send
        uint8_t c = r.AL();
        bool sent = b->dev.Write(&c, 1) == 1 ||
                    (b->dev.WaitWritable(kServiceTimeoutMs) && b->dev.Write(&c, 1) == 1);
        r.SetAX(uint8_t(LineStatus(*b) | (sent ? 0 : LS_TIMEOUT)), c);
        return;
    }
    case 2: { // receive
        uint8_t c = 0;
        bool got = b->dev.Read(&c, 1) == 1 ||
                   (b->dev.WaitReadable(kServiceTimeoutMs) && b->dev.Read(&c, 1) == 1);
        // The mask drops the data-ready and transmitter bits, leaving AH 0 for a received byte and
        // 0x80 for a time-out.
        r.SetAX(uint8_t((LineStatus(*b) & 0x1E) | (got ? 0 : LS_TIMEOUT)), c);
        return;
    }
    case 3:
        r.SetAX(LineStatus(*b), ModemStatus(*b));
        return;
    case 5:
        if (r.AL() == 1) {
            uint8_t bl = uint8_t(r.bx);
            b->dev.SetDtr(bl & 0x01);
            b->dev.SetRts(bl & 0x02);
            // Five bits are kept for reading back, though only DTR and RTS reach the device.
            b->mcr = bl & 0x1F;
        } else {
            r.bx = uint16_t((r.bx & 0xFF00) | b->mcr);
        }
        r.SetAX(LineStatus(*b), ModemStatus(*b));
        return;
    case 0xFA:
        b->dev.SendBreak();
        r.SetAX(LineStatus(*b), ModemStatus(*b));
        return;
    default:
        r.SetAX(LS_TIMEOUT, r.AL());
        return;
    }
}

void BiosSerialRelease(int port) {
    if (port >= 0 && port < kBiosSerialPorts)
        gBios[size_t(port)].reset();
}
