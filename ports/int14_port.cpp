/*
 * Drives a serial port through BIOS interrupt 14h calls, with two byte queues between the program
 * and the hardware. ReadComm and WriteComm touch only the queues; Poll is what carries bytes to
 * and from the BIOS, so nothing moves unless it is called regularly. Open sets the line first and
 * then probes for extended services, whose result decides whether the modem control lines and the
 * break can be driven at all.
 */
#include "ports/int14_port.h"

#include "platform/comm/bios_serial.h"

#include <algorithm>

TInt14Port::TInt14Port(int16_t biosPort, uint16_t baud, uint8_t parity, uint8_t dataBits,
                       uint8_t stopBits, uint16_t inQueueSize, uint16_t outQueueSize)
    : TAbstractPort(baud, parity, dataBits, stopBits),
      rx_(std::make_unique<TByteQueue>(inQueueSize)),
      tx_(std::make_unique<TByteQueue>(outQueueSize)) {
    portType_ = kPortBios;
    commId_ = biosPort;
    inQueueSize_ = inQueueSize;
    outQueueSize_ = outQueueSize;
    dcb_.Id = uint8_t(biosPort);
    lastResult_ = 0;
}

TInt14Port::~TInt14Port() {
    BiosSerialRelease(commId_);
}

// The service number and al make up AX, and DX selects the port. BX goes in and comes back only
// when the caller passes a pointer, which the modem control calls need.
uint16_t TInt14Port::Bios(uint8_t service, uint8_t al, uint16_t* bx) {
    TBiosRegs r;
    r.SetAX(service, al);
    r.dx = uint16_t(commId_);
    if (bx)
        r.bx = *bx;
    BiosInt14(r);
    if (bx)
        *bx = r.bx;
    return r.ax;
}

void TInt14Port::Status() {
    uint16_t ax = Bios(3, 0);
    // AH holds the line status and AL the modem status: 0x6110 splits into 0x61 and 0x10.
    lineStatus_ = int16_t(ax >> 8);
    modemStatus_ = int16_t(ax & 0xFF);
}

int TInt14Port::Open() {
    SetCommState(&dcb_);
    TBiosRegs probe;
    probe.ax = 0xF4FF;
    probe.dx = uint16_t(commId_);
    BiosInt14(probe);
    // An AX of zero after the probe marks the extended services as present. Without them
    // EscapeCommFunction and SetCommBreak return without calling the BIOS.
    extended_ = probe.ax == 0 ? 1 : 0;
    return 1;
}

uint8_t TInt14Port::ModemStatus(uint8_t) {
    return 0;
}
int TInt14Port::EnableHardwareFlow(uint16_t, uint16_t, uint8_t) {
    return 0;
}
int TInt14Port::DisableHardwareFlow() {
    return 0;
}
int TInt14Port::EnableXonXoff(uint16_t, uint16_t) {
    return 0;
}
int TInt14Port::DisableXonXoff() {
    return 0;
}
int TInt14Port::ClearCommBreak() {
    return 0;
}
int TInt14Port::CloseComm() {
    return 0;
}

int TInt14Port::EscapeCommFunction(int16_t function) {
    if (!extended_)
        return 0;
    // Reads the modem control register, changes one bit and writes it back, so that the other line
    // and the upper bits survive. With 0x0B read, CLRDTR writes 0x0A: DTR goes off while RTS and
    // bit 3 stay on.
    uint16_t bx = 0;
    Bios(5, 0, &bx);
    uint8_t mcr = uint8_t(bx);
    uint8_t dtr = mcr & 0x01;
    uint8_t rts = mcr & 0x02;
    switch (function) {
    case SETDTR:
        dtr = 0x01;
        break;
    case CLRDTR:
        dtr = 0;
        break;
    case SETRTS:
        rts = 0x02;
        break;
    case CLRRTS:
        rts = 0;
        break;
    default:
        return 0;
    }
    bx = uint16_t((bx & 0xFF00) | (mcr & ~0x03) | dtr | rts);
    Bios(5, 1, &bx);
    return 0;
}

int TInt14Port::FlushComm(int16_t queue) {
    if (queue == COMM_TRANSMIT_QUEUE)
        tx_->Clear();
    else if (queue == COMM_RECEIVE_QUEUE)
        rx_->Clear();
    return 0;
}

uint16_t TInt14Port::GetCommError(COMSTAT* status) {
    if (status) {
        status->status = 0;
        status->cbInQue = uint16_t(rx_->Count());
        status->cbOutQue = uint16_t(tx_->Count());
    }
    return 0;
}

uint16_t TInt14Port::GetCommEventMask(uint16_t) {
    return 0;
}

int TInt14Port::GetCommState(DCB* dcb) {
    if (dcb)
        *dcb = dcb_;
    return 0;
}

int TInt14Port::ReadComm(void* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    int n = int(std::min<size_t>(size_t(count), rx_->Count()));
    for (int i = 0; i < n; ++i)
        static_cast<uint8_t*>(buffer)[i] = rx_->Get();
    return n;
}

int TInt14Port::SetCommBreak() {
    if (extended_)
        Bios(0xFA, 0);
    return 0;
}

uint16_t* TInt14Port::SetCommEventMask(uint16_t) {
    return nullptr;
}

uint8_t TInt14Port::InitByte(const DCB& dcb) {
    uint32_t rate = dcb.BaudRate;
    // A high byte of 0xFF marks a CBR_ code instead of a plain rate, so it is translated before
    // the lookup below. CBR_2400 becomes 2400, rate code 5, and with 8 data bits, no parity and
    // one stop bit the byte is 0xA3.
    if ((dcb.BaudRate & 0xFF00) == 0xFF00) {
        static constexpr uint16_t kCodes[] = {CBR_110,  CBR_300,  CBR_600, CBR_1200,
                                              CBR_2400, CBR_4800, CBR_9600};
        static constexpr uint16_t kRates[] = {110, 300, 600, 1200, 2400, 4800, 9600};
        rate = 9600; // the faster codes
        for (size_t i = 0; i < std::size(kCodes); ++i)
            if (dcb.BaudRate == kCodes[i])
                rate = kRates[i];
    }
    // Code 7, 9600, stays for any rate missing from the list, 75 as well as 19200.
    uint8_t rateCode = 7;
    static constexpr uint16_t kBiosRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    for (uint8_t i = 0; i < 8; ++i)
        if (rate == kBiosRates[i])
            rateCode = i;
    uint8_t length = (dcb.ByteSize >= 5 && dcb.ByteSize <= 8) ? uint8_t(dcb.ByteSize - 5) : 3;
    uint8_t parity = dcb.Parity == ODDPARITY ? 1 : dcb.Parity == EVENPARITY ? 3 : 0;
    uint8_t stop = dcb.StopBits == ONESTOPBIT ? 0 : 1;
    return uint8_t(rateCode << 5 | parity << 3 | stop << 2 | length);
}

int TInt14Port::SetCommState(const DCB* dcb) {
    if (!dcb)
        return 0;
    uint16_t ax = Bios(0, InitByte(*dcb));
    lineStatus_ = int16_t(ax >> 8);
    modemStatus_ = int16_t(ax & 0xFF);
    return 0;
}

int TInt14Port::WriteComm(const void* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    // Never waits for room: with 30 bytes free, a call with 100 queues 30 and returns 30, and the
    // rest is left to the caller.
    int n = int(std::min<size_t>(size_t(count), tx_->Free()));
    for (int i = 0; i < n; ++i)
        tx_->Put(static_cast<const uint8_t*>(buffer)[i]);
    return n;
}

void TInt14Port::Poll() {
    // The status is read again before each byte, because the BIOS receive call would otherwise
    // wait for data that is not there. A full queue ends the loop without fetching a byte that
    // could not be stored.
    while (rx_->Free() > 0) {
        Status();
        if (!(lineStatus_ & LS_DATA_READY))
            break;
        rx_->Put(uint8_t(Bios(2, 0)));
    }
    // Sends a byte only when the transmitter reports empty; the rest stays queued for a later
    // Poll.
    while (tx_->Count() > 0) {
        Status();
        if (!(lineStatus_ & LS_TEMT))
            break;
        Bios(1, tx_->Get());
    }
}
