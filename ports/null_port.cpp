/*
 * Supplies the few parts of an off-line port that need code: zero queue sizes, and status queries
 * that clear the caller's structure.
 */
#include "ports/null_port.h"

TNullPort::TNullPort(uint16_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits)
    : TAbstractPort(baud, parity, dataBits, stopBits) {
    portType_ = kPortNull;
    inQueueSize_ = 0;
    outQueueSize_ = 0;
    xonXoffOn_ = 0;
}

uint16_t TNullPort::GetCommError(COMSTAT* status) {
    if (status)
        *status = COMSTAT{};
    return 0;
}

int TNullPort::GetCommState(DCB* dcb) {
    if (dcb)
        *dcb = DCB{};
    return 0;
}
