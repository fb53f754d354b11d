// The PC BIOS serial services (software interrupt 14h) for COM1 to COM4, emulated over the
// same device mapping as the communications driver (COM1 = BIOS port 0). Polled as the
// BIOS was: nothing happens between calls.
//
// Services (AH; DX = BIOS port; results in AX, line status in AH, modem status in AL):
//   0 initialise with AL = rate code << 5 | parity code << 3 | stop code << 2 | length code
//     (rates 110, 150, 300, 600, 1200, 2400, 4800, 9600; parity 0/2 none, 1 odd, 3 even)
//   1 send AL; 2 receive into AL (both give up after about a second with AH bit 7 set)
//   3 status
//   5 modem control register: AL 0 reads it into BL, AL 1 writes BL (bit 0 DTR, bit 1 RTS)
//   0xFA send a break
//   AX = 0xF4FF probes for the extended services 5 and 0xFA: AX comes back 0.
// The host device is opened by service 0; on a port whose device cannot be opened every
// service answers with AH bit 7 (time-out) set. CommOpenProblem tells why.
#pragma once
#include <cstdint>

struct TBiosRegs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t dx = 0;
    uint8_t AH() const { return uint8_t(ax >> 8); }
    uint8_t AL() const { return uint8_t(ax); }
    void SetAX(uint8_t ah, uint8_t al) { ax = uint16_t(ah << 8 | al); }
};

// Line status bits (AH).
enum : uint8_t {
    LS_DATA_READY = 0x01,
    LS_OVERRUN = 0x02,
    LS_PARITY = 0x04,
    LS_FRAMING = 0x08,
    LS_BREAK = 0x10,
    LS_THRE = 0x20, // transmit holding register empty
    LS_TEMT = 0x40, // transmitter empty
    LS_TIMEOUT = 0x80,
};

inline constexpr int kBiosSerialPorts = 4;

void BiosInt14(TBiosRegs& regs);
// Closes the host device of a BIOS port, so the driver (or another program) can open it.
void BiosSerialRelease(int port);
