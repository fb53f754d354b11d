// The port over the communications driver: COM1 to COM9. Each virtual operation is the
// driver call of the same name with this port's comm id.
#pragma once
#include "ports/abstract_port.h"

// Events enabled at open: received bytes and the changes and states of CTS, DSR,
// carrier and ring.
inline constexpr uint16_t kPortEventMask =
    EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_CTSS | EV_DSRS | EV_RLSDS | EV_RingTe;
static_assert(kPortEventMask == 0x3D39);

class TWindowPort : public TAbstractPort {
public:
    // port 0 = COM1 ... 8 = COM9. Nothing touches the driver until Open.
    TWindowPort(int16_t port, uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits,
                uint16_t inQueueSize, uint16_t outQueueSize);
    ~TWindowPort() override;

    // Opens the device; the line settings are applied by the first call that applies the
    // DCB. 0 with the driver's IE_ code as the last result when the driver refuses.
    int Open() override;
    uint8_t ModemStatus(uint8_t keepMask) override;
    int EnableHardwareFlow(uint16_t xoffLevel, uint16_t xonLimit, uint8_t flags) override;
    int DisableHardwareFlow() override;
    int EnableXonXoff(uint16_t xoffLevel, uint16_t xonLimit) override;
    int DisableXonXoff() override;
    int ClearCommBreak() override;
    int CloseComm() override;
    int EscapeCommFunction(int16_t function) override;
    int FlushComm(int16_t queue) override;
    uint16_t GetCommError(COMSTAT* status) override;
    uint16_t GetCommEventMask(uint16_t events) override;
    int GetCommState(DCB* dcb) override;
    int ReadComm(void* buffer, int count) override;
    int SetCommBreak() override;
    uint16_t* SetCommEventMask(uint16_t mask) override;
    int SetCommState(const DCB* dcb) override;
    int WriteComm(const void* buffer, int count) override;
    void SetActivityNotify(std::function<void()> notify) override;
    bool LineLost() override;

    int16_t PortNumber() const { return portNumber_; }

    // The kept modem status after reading the driver's shadow byte: the state bits as the
    // shadow has them; the change bits stay set until ClearDeltas, and the shadow's own
    // change bits count only when the shadow has changed since it was last read.
    static uint8_t MergeShadow(uint8_t kept, uint8_t lastShadow, uint8_t shadow);

private:
    void RefreshModemStatus();
    // XoffLim from an XOFF level: the driver stops input above (queue size - XoffLim).
    uint16_t XoffLimit(uint16_t xoffLevel) const;

    int16_t portNumber_;
    uint16_t eventMask_ = 0;
    uint16_t* eventWord_ = nullptr;
    uint8_t modemStatus_ = 0;
    int16_t shadowValid_ = 0;
    const uint8_t* shadow_ = nullptr;
    uint8_t lastShadow_ = 0;       // the shadow byte as last copied
    std::function<void()> notify_; // given to the driver at open
};
