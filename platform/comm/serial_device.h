// One host serial device as the driver and the BIOS services use it: opened exclusively
// and non-blocking, in raw mode, with line settings from a DCB and the modem lines through
// ioctl. A pty has no modem lines: it reports CTS and DSR on and takes carrier and ring from
// the device's modem-line channel, which it tells DTR and break (see modem_line_channel.h);
// without a channel carrier and ring are off and the requests are accepted and ignored.
#pragma once
#include "platform/comm/comm_driver.h"
#include "platform/comm/modem_line_channel.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <termios.h>

class TSerialDevice {
public:
    TSerialDevice() = default;
    ~TSerialDevice() { Close(); }
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    // Opens path exclusively (flock and TIOCEXCL), non-blocking, in raw mode with CLOCAL,
    // and raises DTR and RTS. 0, or IE_OPEN (in use), IE_HARDWARE (missing, not a serial
    // line, no UART behind it) or IE_NOPEN (not permitted, other failures) with why
    // telling which (its port is left as it was).
    int Open(const std::string& path, TCommOpenFailure& why);
    // Drops DTR, as a serial line's close does (HUPCL; the channel is told), and closes.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // True once a call failed in a way that says the device went away (hang-up, EIO,
    // ENXIO, ENODEV); cleared by Open.
    bool Gone() const { return gone_; }
    // Whether bytes wait to be read, without reading; a hang-up or error sets Gone.
    bool HasInput();

    // The device's line settings as a DCB (speed, size, parity, stop bits, CTS flow).
    void ReadSettings(DCB& dcb) const;
    // 0, or IE_BAUDRATE, IE_BYTESIZE, IE_DEFAULT for values the device cannot take,
    // IE_HARDWARE when the device refuses them.
    int ApplySettings(const DCB& dcb);

    // Non-blocking transfers: bytes moved, 0 when the device would block, -1 on an error.
    ssize_t Read(void* buffer, size_t count);
    ssize_t Write(const void* buffer, size_t count);
    // Waits at most ms milliseconds for the device to become readable or writable.
    bool WaitReadable(int ms) const;
    bool WaitWritable(int ms) const;
    // Bytes waiting in the host's receive buffer and still to go out of its transmit buffer.
    size_t HostInputCount() const;
    size_t HostOutputCount() const;
    void DiscardHostInput();
    void DiscardHostOutput();

    // The modem status bits MS_CTS, MS_DSR, MS_RI and MS_DCD (no change bits).
    uint8_t ModemLines();
    // 0, or -1 when the device refuses (a device without modem lines accepts).
    int SetDtr(bool on);
    int SetRts(bool on);
    int SetBreak(bool on);
    // Sends a timed break (a quarter to half a second).
    int SendBreak();
    // The modem-line channel's socket while one stands in for the lines; -1 otherwise.
    int LineChannelFd() const { return channel_.Fd(); }

private:
    int SetLine(int bit, bool on);
    // DcbToTermios of the settings over tio, applied; a rate off the speed table is then
    // set exactly. 0, the DcbToTermios failure, or IE_HARDWARE (errno says why).
    int ApplyTermios(const DCB& dcb, termios& tio);
    // Notes an errno that says the device went away.
    void Failed(int err);
    // The device refused a modem-line call: from now on the channel, if any, has the lines.
    void LinesRefused();
    int fd_ = -1;
    std::string path_;
    TModemLineChannel channel_;
    bool noModemLines_ = false;
    bool gone_ = false;
};

// Line settings of a DCB in termios terms (raw mode, CLOCAL, CREAD and HUPCL added). 0, or
// IE_BAUDRATE, IE_BYTESIZE or IE_DEFAULT; tio is changed only on success.
int DcbToTermios(const DCB& dcb, termios& tio);
// The rate in bits per second of a DCB rate (plain or CBR_ code); 0 when there is none.
uint32_t DcbRate(uint16_t baudRate);
// The termios speed of a DCB rate; B0 when the speed table has none (a rate DcbRate gives
// is then set exactly, through SetExactRate).
speed_t DcbSpeed(uint16_t baudRate);
// Sets what CommOpenFailure and CommOpenProblem report ("" for a successful open).
void SetCommOpenFailure(const TCommOpenFailure& why);
// The failure that errno err gives for an open of path: its kind, and for a permission
// failure the group that owns the device.
TCommOpenFailure OpenFailureOf(const std::string& path, int err);
// The explanation of a failure for CommOpenProblem ("" for none).
std::string DescribeOpenFailure(const TCommOpenFailure& why);
// Whether a failed call's errno says the device went away.
bool DeviceGoneError(int err);
