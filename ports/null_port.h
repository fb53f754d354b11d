// The port that stands in for one that cannot be opened: it opens, reports empty queues
// and no modem lines, accepts no bytes and delivers none, so the program runs off line.
#pragma once
#include "ports/abstract_port.h"

class TNullPort : public TAbstractPort {
public:
    TNullPort(uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits);

    int Open() override { return 1; }
    uint8_t ModemStatus(uint8_t) override { return 0; }
    int EnableHardwareFlow(uint16_t, uint16_t, uint8_t) override { return 0; }
    int DisableHardwareFlow() override { return 0; }
    int EnableXonXoff(uint16_t, uint16_t) override { return 0; }
    int DisableXonXoff() override { return 0; }
    int ClearCommBreak() override { return 0; }
    int CloseComm() override { return 0; }
    int EscapeCommFunction(int16_t) override { return 0; }
    int FlushComm(int16_t) override { return 0; }
    uint16_t GetCommError(COMSTAT* status) override;
    uint16_t GetCommEventMask(uint16_t) override { return 0; }
    int GetCommState(DCB* dcb) override;
    int ReadComm(void*, int) override { return 0; }
    int SetCommBreak() override { return 0; }
    uint16_t* SetCommEventMask(uint16_t) override { return nullptr; }
    int SetCommState(const DCB*) override { return 0; }
    int WriteComm(const void*, int) override { return 0; }
};
