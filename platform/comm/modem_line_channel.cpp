/*
 * Carries carrier and ring states beside a serial device as two-byte reports over a local packet
 * socket, named after the device path so that both ends find each other. One end listens through
 * ServeModemLineChannel; the other connects, and Lines folds arriving reports into a byte of MS_
 * bits. Losing the peer closes the descriptor and zeroes that byte.
 */
#include "platform/comm/modem_line_channel.h"

#include "platform/comm/comm_driver.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = "zvwin-modem-lines:";

} // namespace

std::string ModemLineChannelAddress(const std::string& devicePath) {
    // The leading zero byte selects Linux's abstract namespace, so no socket file is left behind.
    std::string address = std::string(1, '\0') + kPrefix + devicePath;
    if (devicePath.empty() || address.size() > sizeof(sockaddr_un::sun_path))
        return "";
    return address;
}

bool ParseModemLineReport(const uint8_t* data, size_t size, char& line, bool& on) {
    if (size != 2 || (data[1] != '0' && data[1] != '1'))
        return false;
    line = char(data[0]);
    on = data[1] == '1';
    return true;
}

uint8_t ApplyModemLineReports(uint8_t lines, const uint8_t* data, size_t size) {
    char line = 0;
    bool on = false;
    if (!ParseModemLineReport(data, size, line, on))
        return lines;
    // An unknown letter gives bit 0 and changes nothing; ring on with carrier set turns 0x80 into
    // 0xC0.
    const uint8_t bit = line == kLineCarrier ? MS_DCD : line == kLineRing ? MS_RI : 0;
    return on ? uint8_t(lines | bit) : uint8_t(lines & ~bit);
}

bool SendModemLineReport(int fd, char line, bool on) {
    const char report[2] = {line, on ? '1' : '0'};
    ssize_t n;
    do
        n = ::send(fd, report, sizeof report, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // A full socket buffer counts as success: that report is dropped but the link stays up.
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

namespace {

// The channel's socket and address; -1 when the path has no address.
int ChannelSocket(const std::string& devicePath, sockaddr_un& sa, socklen_t& len) {
    const std::string address = ModemLineChannelAddress(devicePath);
    if (address.empty())
        return -1;
    sa = sockaddr_un{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, address.data(), address.size());
    // The length covers just the bytes used, since trailing zeros would count as part of an
    // abstract name.
    len = socklen_t(offsetof(sockaddr_un, sun_path) + address.size());
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

} // namespace

int ServeModemLineChannel(const std::string& devicePath) {
    sockaddr_un sa;
    socklen_t len = 0;
    int fd = ChannelSocket(devicePath, sa, len);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), len) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool TModemLineChannel::Connect(const std::string& devicePath) {
    Close();
    sockaddr_un sa;
    socklen_t len = 0;
    int fd = ChannelSocket(devicePath, sa, len);
    if (fd < 0)
        return false;
    ucred peer{};
    socklen_t peerLen = sizeof peer;
    // The listener must have this process's effective user id, or the connection is dropped.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), len) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) != 0 || peer.uid != geteuid()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    lines_ = 0;
    return true;
}

void TModemLineChannel::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    lines_ = 0;
}

// With ring on and ring off both queued, the first call returns 0x40 and the next 0x00.
uint8_t TModemLineChannel::Lines() {
    while (fd_ >= 0) {
        uint8_t report[8];
        ssize_t n = ::recv(fd_, report, sizeof report, MSG_DONTWAIT);
        if (n > 0) {
            // One change a reading, so that a short ring or carrier pulse is seen.
            const uint8_t before = lines_;
            lines_ = ApplyModemLineReports(lines_, report, size_t(n));
            if (lines_ != before)
                break;
            continue;
        }
        // A result of 0 means the peer closed; it passes both tests and reaches Close.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Close(); // the far side went away: no carrier from it any more
    }
    return lines_;
}

void TModemLineChannel::Send(char line, bool on) {
    if (fd_ >= 0 && !SendModemLineReport(fd_, line, on))
        Close();
}
