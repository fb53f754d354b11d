// The port over the PC BIOS serial services, COM1 to COM4, with its own queues: bytes move
// between the queues and the BIOS only when the program polls the port. The BIOS reports
// no errors and no modem lines to the port.
#pragma once
#include "ports/abstract_port.h"
#include "ports/byte_queue.h"

#include <memory>

class TInt14Port : public TAbstractPort {
public:
    // biosPort 0 = COM1 ... 3 = COM4.
    TInt14Port(int16_t biosPort, uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits,
               uint16_t inQueueSize, uint16_t outQueueSize);
    // Deletes the queues and lets the BIOS port go.
    ~TInt14Port() override;

    // Initialises the BIOS port with the line settings and probes the extended services.
    // Always 1.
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
    void Poll() override;

    bool ExtendedServices() const { return extended_ != 0; }
    uint8_t LineStatus() const { return uint8_t(lineStatus_); }
    uint8_t BiosModemStatus() const { return uint8_t(modemStatus_); }

    // The BIOS initialisation byte for a DCB: rate code << 5 | parity << 3 | stop << 2 |
    // word length. Rates above 9600 take the fastest BIOS rate; mark and space parity
    // are sent as none; one and a half stop bits as two.
    static uint8_t InitByte(const DCB& dcb);

private:
    // One BIOS call; status calls keep AH and AL as line and modem status.
    uint16_t Bios(uint8_t service, uint8_t al, uint16_t* bx = nullptr);
    void Status();

    int16_t extended_ = 0;
    std::unique_ptr<TByteQueue> rx_;
    std::unique_ptr<TByteQueue> tx_;
    int16_t lineStatus_ = 0;
    int16_t modemStatus_ = 0;
};
