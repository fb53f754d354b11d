#include "ports/abstract_port.h"

#include "app/transfer_status.h"
#include "ports/comm_trace.h"

#include <cstdlib>
#include <cstring>

namespace {

// The bytes a read or write call moved: a result of 0 or less means an error occurred
// after moving its absolute value. A driver never moves more than it was asked to.
int MovedCount(int result, int asked) {
    int n = std::abs(result);
    return n > asked ? asked : n;
}

} // namespace

TAbstractPort::TAbstractPort(uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits) {
    dcb_.BaudRate = baud;
    dcb_.Parity = parity;
    dcb_.ByteSize = dataBits;
    dcb_.StopBits = stopBits;
    dcb_.fBinary = 1;
    dcb_.XonChar = 0x11;
    dcb_.XoffChar = 0x13;
}

int TAbstractPort::ApplyLineSettings() {
    lastResult_ = int16_t(SetCommState(&dcb_));
    return lastResult_;
}

int TAbstractPort::SetLineParams(uint16_t baud, uint8_t parity, uint8_t dataBits,
                                 uint8_t stopBits) {
    dcb_.BaudRate = baud;
    dcb_.Parity = parity;
    dcb_.ByteSize = dataBits;
    dcb_.StopBits = stopBits;
    return ApplyLineSettings();
}

void TAbstractPort::GetLineParams(uint16_t& baud, uint8_t& parity, uint8_t& dataBits,
                                  uint8_t& stopBits) {
    ReadCommState();
    baud = dcb_.BaudRate;
    parity = dcb_.Parity;
    dataBits = dcb_.ByteSize;
    stopBits = dcb_.StopBits;
}

int TAbstractPort::SetBaud(uint16_t baud) {
    dcb_.BaudRate = baud;
    return ApplyLineSettings();
}

int TAbstractPort::SetParity(uint8_t parity) {
    dcb_.Parity = parity;
    return ApplyLineSettings();
}

int TAbstractPort::SetStopBits(uint8_t stopBits) {
    dcb_.StopBits = stopBits;
    return ApplyLineSettings();
}

int TAbstractPort::SetDataBits(uint8_t dataBits) {
    dcb_.ByteSize = dataBits;
    return ApplyLineSettings();
}

int TAbstractPort::SetDTR(bool on) {
    return EscapeCommFunction(on ? SETDTR : CLRDTR);
}

int TAbstractPort::SetRTS(bool on) {
    return EscapeCommFunction(on ? SETRTS : CLRRTS);
}

int TAbstractPort::SetDtrRts(bool dtrOn, bool rtsOn) {
    int rc = SetDTR(dtrOn);
    return rc != 0 ? rc : SetRTS(rtsOn);
}

uint8_t TAbstractPort::ClearDeltas() {
    return ModemStatus(0xF0);
}

uint8_t TAbstractPort::GetCTS() {
    return ModemStatus(0xFF) & MS_CTS;
}
uint8_t TAbstractPort::GetDSR() {
    return ModemStatus(0xFF) & MS_DSR;
}
uint8_t TAbstractPort::GetRI() {
    return ModemStatus(0xFF) & MS_RI;
}
uint8_t TAbstractPort::GetDCD() {
    return ModemStatus(0xFF) & MS_DCD;
}
uint8_t TAbstractPort::DeltaCTS() {
    return ModemStatus(0xFF) & MS_DCTS;
}
uint8_t TAbstractPort::DeltaDSR() {
    return ModemStatus(0xFF) & MS_DDSR;
}
uint8_t TAbstractPort::TrailingEdgeRI() {
    return ModemStatus(0xFF) & MS_TERI;
}
uint8_t TAbstractPort::DeltaDCD() {
    return ModemStatus(0xFF) & MS_DDCD;
}

uint16_t TAbstractPort::InCount() {
    RefreshStatus();
    return comStat_.cbInQue;
}

uint16_t TAbstractPort::InFree() {
    RefreshStatus();
    return comStat_.cbInQue < inQueueSize_ ? uint16_t(inQueueSize_ - comStat_.cbInQue) : 0;
}

uint16_t TAbstractPort::OutCount() {
    RefreshStatus();
    return comStat_.cbOutQue;
}

uint16_t TAbstractPort::OutFree() {
    RefreshStatus();
    return comStat_.cbOutQue < outQueueSize_ ? uint16_t(outQueueSize_ - comStat_.cbOutQue) : 0;
}

int TAbstractPort::FlushInput() {
    lastResult_ = int16_t(FlushComm(COMM_RECEIVE_QUEUE));
    return lastResult_;
}

int TAbstractPort::FlushOutput() {
    lastResult_ = int16_t(FlushComm(COMM_TRANSMIT_QUEUE));
    return lastResult_;
}

bool TAbstractPort::CanWrite() {
    RefreshStatus();
    return comStat_.cbOutQue != outQueueSize_;
}

bool TAbstractPort::PutByte(uint8_t byte) {
    SetStatusCode(kStatusOk);
    if (OutFree() == 0)
        return false;
    int result = WriteComm(&byte, 1);
    if (result <= 0)
        RefreshStatus(); // also clears the driver's error state
    int written = MovedCount(result, 1);
    if (written == 1 && TraceOn())
        TraceByte('t', byte);
    return written == 1;
}

int TAbstractPort::WriteBlock(const void* buffer, int16_t count) {
    SetStatusCode(kStatusOk);
    if (count <= 0 || OutFree() < uint16_t(count))
        return 0;
    int result = WriteComm(buffer, count);
    if (result <= 0)
        RefreshStatus();
    int written = MovedCount(result, count);
    if (TraceOn())
        for (int i = 0; i < written; ++i)
            TraceByte('t', static_cast<const uint8_t*>(buffer)[i]);
    return written;
}

int TAbstractPort::WriteString(const char* text) {
    size_t len = text ? std::strlen(text) : 0;
    if (len > 0x7FFF) { // longer than any transmit queue
        SetStatusCode(kStatusOk);
        return 0;
    }
    return WriteBlock(text, int16_t(len));
}

bool TAbstractPort::ByteReady() {
    RefreshStatus();
    return comStat_.cbInQue > 0;
}

bool TAbstractPort::GetByte(uint8_t* byte) {
    SetStatusCode(kStatusOk);
    uint8_t c = 0;
    int result = ReadComm(&c, 1);
    if (result <= 0)
        RefreshStatus();
    bool got = MovedCount(result, 1) == 1;
    if (got) {
        ++bytesTaken_;
        if (TraceOn())
            TraceByte('r', c);
        if (byte)
            *byte = c;
    }
    return got;
}

int TAbstractPort::ReadBlock(void* buffer, int16_t maxCount) {
    SetStatusCode(kStatusOk);
    if (maxCount <= 0)
        return 0;
    int result = ReadComm(buffer, maxCount);
    if (result <= 0)
        RefreshStatus();
    int got = MovedCount(result, maxCount);
    bytesTaken_ += uint32_t(got);
    if (TraceOn())
        for (int i = 0; i < got; ++i)
            TraceByte('r', static_cast<const uint8_t*>(buffer)[i]);
    return got;
}

int TAbstractPort::FlowControlState() {
    RefreshStatus();
    if (!dcb_.fRtsflow && !dcb_.fDtrflow && !dcb_.fOutxCtsFlow && !dcb_.fOutxDsrFlow &&
        !dcb_.fOutX && !dcb_.fInX)
        return kFlowNone;
    uint8_t status = comStat_.status;
    int state = kFlowFlowing;
    if (dcb_.fOutxCtsFlow && (status & CSTF_CTSHOLD))
        state = kFlowCtsHold;
    if (dcb_.fOutxDsrFlow && (status & CSTF_DSRHOLD))
        state = kFlowDsrHold;
    if (dcb_.fOutX && (status & CSTF_XOFFHOLD))
        state = kFlowXoffReceived;
    if (dcb_.fInX && (status & CSTF_XOFFSENT))
        state = kFlowXoffSent;
    return state;
}

uint16_t TAbstractPort::RefreshStatus() {
    uint16_t error = GetCommError(&comStat_);
    lastResult_ = int16_t(error);
    return error;
}

int TAbstractPort::ReadCommState() {
    lastResult_ = int16_t(GetCommState(&dcb_));
    return lastResult_;
}
