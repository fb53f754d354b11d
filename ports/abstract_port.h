// The one serial-line interface of the program. Every part that talks to the line does so
// through the port API below (non-virtual), never through the driver directly; the
// virtual operations, shaped after the driver's calls, are what a port over the Windows
// driver, a port over the BIOS and the null port each provide.
#pragma once
#include "platform/comm/comm_driver.h"

#include <cstdint>
#include <functional>

enum : int16_t { kPortWindows = 0, kPortBios = 1, kPortNull = 2 };

// Flags of EnableHardwareFlow.
enum : uint8_t {
    kFlowDtrInput = 0x01,
    kFlowRtsInput = 0x02,
    kFlowDsrOutput = 0x04,
    kFlowCtsOutput = 0x08,
};

// Results of FlowControlState.
enum : int {
    kFlowNone = 0,
    kFlowFlowing = 1,
    kFlowDsrHold = 2,
    kFlowCtsHold = 3,
    kFlowXoffReceived = 4,
    kFlowXoffSent = 5,
};

class TAbstractPort {
public:
    virtual ~TAbstractPort() = default;
    TAbstractPort(const TAbstractPort&) = delete;
    TAbstractPort& operator=(const TAbstractPort&) = delete;

    // 1 opened, 0 failed.
    virtual int Open() = 0;
    // The modem status byte (8250 layout, MS_ bits) before masking; afterwards only the
    // bits of keepMask stay set in the kept status.
    virtual uint8_t ModemStatus(uint8_t keepMask) = 0;
    virtual int EnableHardwareFlow(uint16_t xoffLevel, uint16_t xonLimit, uint8_t flags) = 0;
    virtual int DisableHardwareFlow() = 0;
    virtual int EnableXonXoff(uint16_t xoffLevel, uint16_t xonLimit) = 0;
    virtual int DisableXonXoff() = 0;
    virtual int ClearCommBreak() = 0;
    virtual int CloseComm() = 0;
    virtual int EscapeCommFunction(int16_t function) = 0;
    virtual int FlushComm(int16_t queue) = 0; // 0 transmit, 1 receive
    virtual uint16_t GetCommError(COMSTAT* status) = 0;
    virtual uint16_t GetCommEventMask(uint16_t events) = 0;
    virtual int GetCommState(DCB* dcb) = 0;
    // Bytes read; a negative count means an error occurred after reading its absolute value.
    virtual int ReadComm(void* buffer, int count) = 0;
    virtual int SetCommBreak() = 0;
    virtual uint16_t* SetCommEventMask(uint16_t mask) = 0;
    virtual int SetCommState(const DCB* dcb) = 0;
    // Bytes written, negative as for ReadComm.
    virtual int WriteComm(const void* buffer, int count) = 0;
    // Moves bytes for a port that the program polls; nothing by default.
    virtual void Poll() {}
    // Calls notify from the event loop when the line moved: bytes arrived, or room to send
    // came back while bytes wait, or the line was lost (EnableCommNotification). Ports that
    // the program polls never call it. nullptr stops the calls.
    virtual void SetActivityNotify(std::function<void()> notify) { (void)notify; }
    // True once the device behind the port went away (hang-up, unplugged adapter); the port
    // then moves no bytes until it is replaced by a newly opened one.
    virtual bool LineLost() { return false; }

    // The port API. Calls that apply the DCB store the driver's result as the last result.
    int SetLineParams(uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits);
    void GetLineParams(uint16_t& baud, uint8_t& parity, uint8_t& dataBits, uint8_t& stopBits);
    int SetBaud(uint16_t baud);
    int SetParity(uint8_t parity);
    int SetStopBits(uint8_t stopBits);
    int SetDataBits(uint8_t dataBits);
    int SetDTR(bool on);
    int SetRTS(bool on);
    int SetDtrRts(bool dtrOn, bool rtsOn);
    // Clears the four change bits of the kept modem status; the status byte before.
    uint8_t ClearDeltas();
    // Nonzero when on.
    uint8_t GetCTS();
    uint8_t GetDSR();
    uint8_t GetRI();
    uint8_t GetDCD();
    // Nonzero when changed since the last ClearDeltas.
    uint8_t DeltaCTS();
    uint8_t DeltaDSR();
    uint8_t TrailingEdgeRI();
    uint8_t DeltaDCD();
    uint16_t InCount();
    uint16_t InFree();
    uint16_t OutCount();
    uint16_t OutFree();
    int FlushInput();
    int FlushOutput();
    bool CanWrite();
    // True when the byte was written; false (nothing written) when the queue is full.
    bool PutByte(uint8_t byte);
    // The block is written whole or not at all: the count written, 0 when it does not fit.
    int WriteBlock(const void* buffer, int16_t count);
    int WriteString(const char* text);
    bool ByteReady();
    bool GetByte(uint8_t* byte);
    int ReadBlock(void* buffer, int16_t maxCount);
    // How many received bytes GetByte and ReadBlock have taken since the port was made
    // (wrapping): whoever steps an engine sees from it whether the engine read anything.
    uint32_t BytesTaken() const { return bytesTaken_; }
    // kFlowNone ... kFlowXoffSent.
    int FlowControlState();
    // The driver's error word (also kept as the last result); refreshes the queue status.
    uint16_t RefreshStatus();
    int ReadCommState();
    uint16_t GetBaud() const { return dcb_.BaudRate; }
    uint16_t InQueueSize() const { return inQueueSize_; }
    uint16_t OutQueueSize() const { return outQueueSize_; }

    int16_t CommId() const { return commId_; }
    int16_t LastResult() const { return lastResult_; }
    bool XonXoffOn() const { return xonXoffOn_ != 0; }
    int16_t PortType() const { return portType_; }
    const DCB& LineSettings() const { return dcb_; }
    const COMSTAT& QueueStatus() const { return comStat_; }

protected:
    TAbstractPort(uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits);
    // SetCommState with the kept DCB, its result kept as the last result.
    int ApplyLineSettings();

    int16_t commId_ = -1;
    DCB dcb_{};
    int16_t lastResult_ = 0;
    int16_t xonXoffOn_ = 0;
    uint16_t inQueueSize_ = 0;
    uint16_t outQueueSize_ = 0;
    uint32_t bytesTaken_ = 0;
    COMSTAT comStat_{};
    int16_t portType_ = kPortWindows;
};
