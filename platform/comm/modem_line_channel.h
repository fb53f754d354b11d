// The modem lines of a device that has none of its own (a pty): a local socket beside the
// device, served by whatever stands at the device's far end (a modem double, say). It tells
// carrier and ring; it is told DTR and break. The socket's name comes from the device's path
// in the abstract namespace (no file, so nothing to follow to another path), and a server
// that runs as another user is not listened to. Without a server there is no channel and
// the device has no modem lines.
//
// Wire: sequenced packets of two bytes, a line letter and '0' (off) or '1' (on). The device
// side sends kLineDtr and kLineBreak; the far side sends kLineCarrier and kLineRing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum : char {
    kLineDtr = 'D',
    kLineBreak = 'B',
    kLineCarrier = 'C',
    kLineRing = 'R',
};

// The socket address of the channel of devicePath (sun_path bytes, starting with the NUL of
// the abstract namespace); "" when the path is empty or too long for an address.
std::string ModemLineChannelAddress(const std::string& devicePath);
// One packet as a report: its line letter and state; false for anything but a whole report.
bool ParseModemLineReport(const uint8_t* data, size_t size, char& line, bool& on);
// The lines (MS_DCD, MS_RI) after one packet from the far side; anything but a whole report
// of carrier or ring leaves them.
uint8_t ApplyModemLineReports(uint8_t lines, const uint8_t* data, size_t size);
// Sends one report on a channel socket without waiting; false when the socket failed.
bool SendModemLineReport(int fd, char line, bool on);
// The far side: a listening socket (non-blocking) for the channel of devicePath; -1 when it
// cannot be served (the address is taken, say). Accepted connections are sequenced-packet
// sockets to read reports from and send them on.
int ServeModemLineChannel(const std::string& devicePath);

class TModemLineChannel {
public:
    TModemLineChannel() = default;
    ~TModemLineChannel() { Close(); }
    TModemLineChannel(const TModemLineChannel&) = delete;
    TModemLineChannel& operator=(const TModemLineChannel&) = delete;

    // Connects to the channel of devicePath; false, with nothing open, when none is served
    // or its server is not this user.
    bool Connect(const std::string& devicePath);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The socket, for a watch; -1 when closed.
    int Fd() const { return fd_; }
    // Takes what the far side reported, up to its first change (a pulse reads as on, then
    // off): MS_DCD and MS_RI. The far side going away closes the channel and drops both.
    uint8_t Lines();
    void SetDtr(bool on) { Send(kLineDtr, on); }
    void SetBreak(bool on) { Send(kLineBreak, on); }

private:
    void Send(char line, bool on);
    int fd_ = -1;
    uint8_t lines_ = 0;
};
