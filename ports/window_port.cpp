/*
 * Drives one COM port through the communications driver, with commId_ as the handle for nearly
 * every call. Open obtains the id and the pointer to the driver's event word; most operations then
 * pass straight through. The flow-control methods edit the kept DCB and hand it over with
 * ApplyLineSettings. Modem status is gathered in modemStatus_ from the driver's shadow byte or,
 * failing that, from the event word. A negative commId_ means the port is not open.
 */
#include "ports/window_port.h"

TWindowPort::TWindowPort(int16_t port, uint16_t baud, uint8_t parity, uint8_t dataBits,
                         uint8_t stopBits, uint16_t inQueueSize, uint16_t outQueueSize)
    : TAbstractPort(baud, parity, dataBits, stopBits), portNumber_(port) {
    portType_ = kPortWindows;
    inQueueSize_ = inQueueSize;
    outQueueSize_ = outQueueSize;
    commId_ = -1;
}

TWindowPort::~TWindowPort() {
    if (commId_ >= 0)
        ::CloseComm(commId_);
}

int TWindowPort::Open() {
    char name[] = "COM?:";
    // The name has room for a single digit: port 0 gives COM1: and port 8 gives COM9:, so
    // portNumber_ must stay within 0 to 8.
    name[3] = char('1' + portNumber_);
    commId_ = int16_t(::OpenComm(name, inQueueSize_, outQueueSize_));
    // The negative code also stays in commId_, which keeps the destructor and SetActivityNotify
    // from using an id that was never granted.
    if (commId_ < 0) {
        lastResult_ = commId_;
        return 0;
    }
    eventMask_ = kPortEventMask;
    eventWord_ = SetCommEventMask(eventMask_);
    // The modem status shadow is read 35 bytes past the start of the event word, hence the byte
    // pointer before the addition. Without an event word both status sources stay off.
    if (eventWord_) {
        shadow_ = reinterpret_cast<const uint8_t*>(eventWord_) + 35;
        shadowValid_ = 1;
    }
    // SetCommState passes no id of its own; the driver learns the port from this field, so it must
    // be set before any settings are applied.
    dcb_.Id = uint8_t(commId_);
    // A callback registered before Open is installed here; one registered later goes to the driver
    // at once in SetActivityNotify.
    if (notify_)
        ::EnableCommNotification(commId_, notify_);
    return 1;
}

void TWindowPort::SetActivityNotify(std::function<void()> notify) {
    notify_ = std::move(notify);
    if (commId_ >= 0)
        ::EnableCommNotification(commId_, notify_);
}

bool TWindowPort::LineLost() {
    return commId_ >= 0 && ::CommLineLost(commId_);
}

// With kept 0x01, last shadow 0x10 and new shadow 0x32, the change bits become 0x01 | 0x02 and the
// result is 0x33. If 0x32 is then read again after the caller cleared the changes, the result is
// 0x30: an old change is not reported twice.
uint8_t TWindowPort::MergeShadow(uint8_t kept, uint8_t lastShadow, uint8_t shadow) {
    uint8_t deltas = kept & 0x0F;
    if (shadow != lastShadow)
        deltas |= shadow & 0x0F;
    return uint8_t((shadow & 0xF0) | deltas);
}

void TWindowPort::RefreshModemStatus() {
    if (shadowValid_ == 1 && shadow_) {
        // The driver keeps its shadow up to date when it is called.
        ::GetCommEventMask(commId_, 0);
        modemStatus_ = MergeShadow(modemStatus_, lastShadow_, *shadow_);
        lastShadow_ = *shadow_;
        return;
    }
    if (!eventWord_ || *eventWord_ == 0)
        return;
    // All tests below use this one copy, and the same copy is cleared at the end, so an event the
    // driver raises in between stays pending for the next call.
    uint16_t events = *eventWord_;
    if (events & EV_CTS)
        modemStatus_ |= MS_DCTS;
    if (events & EV_DSR)
        modemStatus_ |= MS_DDSR;
    if (events & EV_RLSD)
        modemStatus_ |= MS_DDCD;
    if (events & EV_RingTe)
        modemStatus_ |= MS_TERI;
    // Change bits above are only added, since they accumulate until read; line states must follow
    // the latest events and are therefore cleared as well as set.
    auto state = [&](uint16_t ev, uint8_t bit) {
        if (events & ev)
            modemStatus_ |= bit;
        else
            modemStatus_ &= uint8_t(~bit);
    };
    state(EV_CTSS, MS_CTS);
    state(EV_DSRS, MS_DSR);
    state(EV_RLSDS, MS_DCD);
    state(EV_RING, MS_RI);
    GetCommEventMask(events);
}

// Returns the status as it was before the mask. A keepMask of 0xF0 keeps the line states and
// consumes the change bits.
uint8_t TWindowPort::ModemStatus(uint8_t keepMask) {
    RefreshModemStatus();
    uint8_t status = modemStatus_;
    modemStatus_ &= keepMask;
    return status;
}

// A queue of 4096 with an XOFF level of 3072 gives 1024. A level at or above the queue size gives
// 0 instead of wrapping round to a huge unsigned value.
uint16_t TWindowPort::XoffLimit(uint16_t xoffLevel) const {
    return xoffLevel < inQueueSize_ ? uint16_t(inQueueSize_ - xoffLevel) : 0;
}

// The DCB holds one pair of limits, shared with EnableXonXoff: whichever is called last sets them
// for both kinds of flow control.
int TWindowPort::EnableHardwareFlow(uint16_t xoffLevel, uint16_t xonLimit, uint8_t flags) {
    dcb_.fRtsflow = (flags & kFlowRtsInput) ? 1 : 0;
    dcb_.fDtrflow = (flags & kFlowDtrInput) ? 1 : 0;
    dcb_.XoffLim = XoffLimit(xoffLevel);
    dcb_.XonLim = xonLimit;
    dcb_.fOutxCtsFlow = (flags & kFlowCtsOutput) ? 1 : 0;
    dcb_.fOutxDsrFlow = (flags & kFlowDsrOutput) ? 1 : 0;
    return ApplyLineSettings();
}

int TWindowPort::DisableHardwareFlow() {
    dcb_.fRtsflow = 0;
    dcb_.fDtrflow = 0;
    dcb_.fOutxCtsFlow = 0;
    dcb_.fOutxDsrFlow = 0;
    return ApplyLineSettings();
}

int TWindowPort::EnableXonXoff(uint16_t xoffLevel, uint16_t xonLimit) {
    xonXoffOn_ = 1;
    dcb_.fOutX = 1;
    dcb_.fInX = 1;
    dcb_.XoffLim = XoffLimit(xoffLevel);
    dcb_.XonLim = xonLimit;
    return ApplyLineSettings();
}

int TWindowPort::DisableXonXoff() {
    xonXoffOn_ = 0;
    dcb_.fOutX = 0;
    dcb_.fInX = 0;
    return ApplyLineSettings();
}

int TWindowPort::ClearCommBreak() {
    return ::ClearCommBreak(commId_);
}

int TWindowPort::CloseComm() {
    int rc = ::CloseComm(commId_);
    // The id may be given to the next port opened; this object no longer owns it.
    commId_ = -1;
    // Both pointers lead into the driver's data for the closed port. With them cleared,
    // RefreshModemStatus returns early and leaves the last known status.
    eventWord_ = nullptr;
    shadow_ = nullptr;
    shadowValid_ = 0;
    return rc;
}

int TWindowPort::EscapeCommFunction(int16_t function) {
    return int(::EscapeCommFunction(commId_, function));
}

int TWindowPort::FlushComm(int16_t queue) {
    return ::FlushComm(commId_, queue);
}

uint16_t TWindowPort::GetCommError(COMSTAT* status) {
    return ::GetCommError(commId_, status);
}

uint16_t TWindowPort::GetCommEventMask(uint16_t events) {
    return ::GetCommEventMask(commId_, events);
}

int TWindowPort::GetCommState(DCB* dcb) {
    return ::GetCommState(commId_, dcb);
}

int TWindowPort::ReadComm(void* buffer, int count) {
    return ::ReadComm(commId_, buffer, count);
}

int TWindowPort::SetCommBreak() {
    return ::SetCommBreak(commId_);
}

uint16_t* TWindowPort::SetCommEventMask(uint16_t mask) {
    return ::SetCommEventMask(commId_, mask);
}

int TWindowPort::SetCommState(const DCB* dcb) {
    return ::SetCommState(dcb);
}

int TWindowPort::WriteComm(const void* buffer, int count) {
    return ::WriteComm(commId_, buffer, count);
}
