/*
 * Drives one host serial line: it turns the 16-bit settings of a DCB into termios and back, puts
 * failed opens into words, and moves bytes and modem signals. Open checks that a serial line
 * stands behind the descriptor, claims it, and only then applies raw mode through ApplyTermios;
 * the other methods work on fd_ and do nothing or report failure while it is -1. Failures are
 * sorted by errno: one group marks the device as gone until the next Open, another means that it
 * has no modem lines. Once LinesRefused has noted the latter, DTR and break go to channel_, which
 * also supplies carrier and ring.
 */
#include "platform/comm/serial_device.h"

#include "platform/comm/exact_rate.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct TSpeed {
    uint32_t rate;
    speed_t speed;
};

// Searched by rate in DcbSpeed and by speed in ReadSettings. B0 must stay out of the table,
// because DcbSpeed returns it for "not found".
constexpr TSpeed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

struct TRateCode {
    uint16_t code;
    uint32_t rate;
};

// 115200 and 230400 do not fit in the 16 bits of a DCB rate, so they can be expressed only as
// codes.
constexpr TRateCode kRateCodes[] = {
    {CBR_110, 110},     {CBR_300, 300},     {CBR_600, 600},       {CBR_1200, 1200},
    {CBR_2400, 2400},   {CBR_4800, 4800},   {CBR_9600, 9600},     {CBR_19200, 19200},
    {CBR_38400, 38400}, {CBR_57600, 57600}, {CBR_115200, 115200}, {CBR_230400, 230400},
};

// These errors mean that the device does not know the request, as with a pty. They share no value
// with DeviceGoneError, so a missing feature is not taken for a lost device.
bool NoModemLines(int err) {
    return err == ENOTTY || err == EINVAL;
}

// The name found points into buf, so it is copied into the returned string before buf goes. A
// group without an entry is given by its number, 20 as "20".
std::string GroupName(gid_t gid) {
    std::vector<char> buf(4096);
    group g{};
    group* found = nullptr;
    if (getgrgid_r(gid, &g, buf.data(), buf.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

} // namespace

uint32_t DcbRate(uint16_t baudRate) {
    // A high byte of 0xFF marks a code, so plain rates end at 0xFEFF (65279): 57600 is 0xE100 and
    // passes as it is. A code that the table lacks gives 0.
    if ((baudRate & 0xFF00) != 0xFF00)
        return baudRate;
    for (const TRateCode& c : kRateCodes)
        if (c.code == baudRate)
            return c.rate;
    return 0;
}

speed_t DcbSpeed(uint16_t baudRate) {
    const uint32_t rate = DcbRate(baudRate);
    for (const TSpeed& s : kSpeeds)
        if (s.rate == rate)
            return s.speed;
    return B0;
}

int DcbToTermios(const DCB& dcb, termios& tio) {
    speed_t speed = DcbSpeed(dcb.BaudRate);
    // B0 alone is no error, so the rate itself is tested: 14400 has no table speed but is a valid
    // rate, while 0 or an unknown code is refused.
    if (DcbRate(dcb.BaudRate) == 0)
        return IE_BAUDRATE;
    if (speed == B0)
        speed = B38400; // a rate off the table: its place until SetExactRate sets it
    tcflag_t size;
    switch (dcb.ByteSize) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return IE_BYTESIZE;
    }
    if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return IE_DEFAULT;

    termios t = tio;
    // cfmakeraw leaves some input flags and the stop and flow bits as they were, so these are
    // cleared by hand. CSIZE is a field and not a single flag: the old size must go before the new
    // one is put in with OR.
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // HUPCL: the last close drops DTR, and the modem hangs up.
    t.c_cflag |= size | CLOCAL | CREAD | HUPCL;
    switch (dcb.Parity) {
    case ODDPARITY:
        t.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        t.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        // CMSPAR makes the parity bit constant, and PARODD then chooses its value: set for mark,
        // clear for space.
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SPACEPARITY:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (dcb.StopBits != ONESTOPBIT) // one and a half is what two stop bits give at 5 bits
        t.c_cflag |= CSTOPB;
    // Termios has one switch for both directions, so either DCB flag turns on RTS and CTS flow
    // together. ReadSettings reports it back as fOutxCtsFlow alone.
    if (dcb.fOutxCtsFlow || dcb.fRtsflow)
        t.c_cflag |= CRTSCTS;
    // With both at 0 a read returns at once with what is there, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tio = t;
    return 0;
}

bool DeviceGoneError(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

TCommOpenFailure OpenFailureOf(const std::string& path, int err) {
    TCommOpenFailure f;
    f.path = path;
    f.err = err;
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        f.kind = TCommFailure::NoDevice;
        break;
    case EBUSY:
    // What a non-blocking flock gives when another opener holds the lock.
    case EWOULDBLOCK:
        f.kind = TCommFailure::InUse;
        break;
    case ENOTTY:
        f.kind = TCommFailure::NotSerial;
        break;
    case EIO:
        f.kind = TCommFailure::NoHardware;
        break;
    case EACCES:
    case EPERM: {
        f.kind = TCommFailure::NoPermission;
        struct stat st {};
        // stat needs no permission on the device itself, so it can name the group even though the
        // open was refused. If it fails, group stays empty and DescribeOpenFailure leaves the
        // advice out.
        if (stat(path.c_str(), &st) == 0)
            f.group = GroupName(st.st_gid);
        break;
    }
    default:
        f.kind = TCommFailure::Other;
        break;
    }
    return f;
}

std::string DescribeOpenFailure(const TCommOpenFailure& f) {
    const std::string& path = f.path;
    switch (f.kind) {
    case TCommFailure::None:
        return "";
    case TCommFailure::NoSuchPort:
        return "There is no port " + path + ".";
    case TCommFailure::NoDevice:
        return "The device " + path + " does not exist.";
    case TCommFailure::InUse:
        return "The device " + path + " is in use by another program.";
    case TCommFailure::NotSerial:
        return path + " is not a serial line.";
    case TCommFailure::NoHardware:
        return path + " has no serial hardware behind it.";
    case TCommFailure::NoMemory:
        return "Not enough memory for the queues.";
    case TCommFailure::NoPermission:
        if (!f.group.empty())
            return "Permission denied for " + path + ". The user must be a member of the group \"" +
                   f.group + "\" that owns the device (log in again after joining it).";
        return "Permission denied for " + path + ".";
    case TCommFailure::Other:
        break;
    }
    return "The device " + path + " cannot be opened: " + std::strerror(f.err) + ".";
}

namespace {

// A serial device node with no UART behind it opens, but says so when asked.
bool NoUart(int fd) {
    serial_struct ss{};
    if (ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type == PORT_UNKNOWN)
        return true;
    int bits = 0;
    // Only EIO counts here. A pty fails this call too, but with an error that NoModemLines
    // accepts, and must still open.
    return ioctl(fd, TIOCMGET, &bits) != 0 && errno == EIO;
}

int CodeOf(TCommFailure kind) {
    switch (kind) {
    case TCommFailure::InUse:
        return IE_OPEN;
    case TCommFailure::NoDevice:
    case TCommFailure::NotSerial:
    case TCommFailure::NoHardware:
        return IE_HARDWARE;
    default:
        return IE_NOPEN;
    }
}

} // namespace

int TSerialDevice::Open(const std::string& path, TCommOpenFailure& why) {
    Close();
    // Kept aside because both outcomes replace the whole of why, and the port belongs to the
    // caller.
    const int port = why.port;
    auto fail = [&](int fd, int err) {
        why = OpenFailureOf(path, err);
        why.port = port;
        if (fd >= 0)
            ::close(fd);
        return CodeOf(why.kind);
    };
    // O_NONBLOCK keeps the open from waiting for carrier, as CLOCAL is not set yet. O_NOCTTY keeps
    // the line from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(-1, errno);
    termios tio{};
    // Also the test for a terminal: a plain file opens but fails here, and is reported as not
    // serial.
    if (tcgetattr(fd, &tio) != 0)
        return fail(fd, errno == EIO ? EIO : ENOTTY);
    if (NoUart(fd))
        return fail(fd, EIO);
    // A second opener, here or in another program, is refused.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(fd, EBUSY);
    // flock stops only programs that ask for the lock; this makes the kernel refuse ordinary later
    // opens with EBUSY.
    ioctl(fd, TIOCEXCL);
    // The members are set before the calls below, which work on fd_ and path_. noModemLines_ must
    // be cleared before the probe, or LinesRefused would return without connecting the channel.
    fd_ = fd;
    path_ = path;
    noModemLines_ = false;
    gone_ = false;
    if (int bits = 0; ioctl(fd, TIOCMGET, &bits) != 0 && NoModemLines(errno))
        LinesRefused();
    DCB dcb{};
    // The device keeps its present speed and format where a DCB can hold them; applying them again
    // adds raw mode and the control flags.
    ReadSettings(dcb);
    if (ApplyTermios(dcb, tio) == IE_HARDWARE && errno == EIO) {
        // fail closes the descriptor, so fd_ gives it up first; otherwise the next Close would
        // close that number again.
        fd_ = -1;
        channel_.Close();
        return fail(fd, EIO);
    }
    SetDtr(true);
    SetRts(true);
    why = TCommOpenFailure{};
    why.port = port;
    why.path = path;
    return 0;
}

void TSerialDevice::Failed(int err) {
    if (DeviceGoneError(err))
        gone_ = true;
}

bool TSerialDevice::HasInput() {
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    int n;
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    // poll reports these conditions without being asked. Once gone_ is set, the answer stays false
    // until Open clears it.
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        gone_ = true;
    return n > 0 && (p.revents & POLLIN) && !gone_;
}

void TSerialDevice::Close() {
    // Must come before the channel closes, or the far side would not be told of the drop.
    channel_.SetDtr(false); // as the close of a serial line with HUPCL drops it
    channel_.Close();
    if (fd_ < 0)
        return;
    // The exclusive mark belongs to the terminal and not to this descriptor, so it is taken off
    // while the descriptor is still open.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_); // also releases the lock
    fd_ = -1;
}

void TSerialDevice::ReadSettings(DCB& dcb) const {
    termios tio{};
    // On failure dcb keeps what the caller put in it.
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0)
        return;
    speed_t speed = cfgetospeed(&tio);
    uint32_t rate = 0;
    for (const TSpeed& s : kSpeeds)
        if (s.speed == speed)
            rate = s.rate;
    if (rate == 0) {
        // A rate off the table, set exactly; one a DCB cannot hold reads as 9600.
        rate = GetExactRate(fd_);
        // From 0xFF00 up a plain value would be read back as a code. So 14400 is kept, while
        // 250000 becomes 9600.
        if (rate == 0 || rate >= 0xFF00)
            rate = 9600;
    }
    dcb.BaudRate = uint16_t(rate);
    // Puts right what the cast cut off: 115200 became 49664 and is replaced by CBR_115200. Rates
    // up to 0xFEFF stay plain, although some have a code too.
    for (const TRateCode& c : kRateCodes)
        if (rate > 0xFEFF && c.rate == rate)
            dcb.BaudRate = c.code;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        dcb.ByteSize = 5;
        break;
    case CS6:
        dcb.ByteSize = 6;
        break;
    case CS7:
        dcb.ByteSize = 7;
        break;
    default:
        dcb.ByteSize = 8;
        break;
    }
    dcb.Parity = NOPARITY;
    if (tio.c_cflag & PARENB) {
        bool odd = tio.c_cflag & PARODD;
        if (tio.c_cflag & CMSPAR)
            dcb.Parity = odd ? MARKPARITY : SPACEPARITY;
        else
            dcb.Parity = odd ? ODDPARITY : EVENPARITY;
    }
    // One and a half stop bits set CSTOPB as well, so they read back as two.
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) ? 1 : 0;
    dcb.fBinary = 1;
}

int TSerialDevice::ApplySettings(const DCB& dcb) {
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0)
        return IE_HARDWARE;
    return ApplyTermios(dcb, tio);
}

int TSerialDevice::ApplyTermios(const DCB& dcb, termios& tio) {
    if (int rc = DcbToTermios(dcb, tio); rc != 0)
        return rc;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        return IE_HARDWARE;
    // Comes after tcsetattr, which would otherwise overwrite the exact rate. For 14400 the line
    // gets B38400 first and 14400 here.
    if (DcbSpeed(dcb.BaudRate) == B0 && !SetExactRate(fd_, DcbRate(dcb.BaudRate)))
        return IE_BAUDRATE;
    return 0;
}

ssize_t TSerialDevice::Read(void* buffer, size_t count) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Failed(errno);
        return -1;
    }
}

ssize_t TSerialDevice::Write(const void* buffer, size_t count) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        // May take fewer than count bytes; the caller has to send the rest.
        ssize_t n = ::write(fd_, buffer, count);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Failed(errno);
        return -1;
    }
}

namespace {
// False on a timeout, an error, a closed descriptor, or a hang-up that comes without the awaited
// event. It leaves gone_ alone; HasInput is what notes a hang-up.
bool WaitFor(int fd, short events, int ms) {
    if (fd < 0)
        return false;
    pollfd p{fd, events, 0};
    int n;
    do
        n = ::poll(&p, 1, ms);
    while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & events);
}
} // namespace

bool TSerialDevice::WaitReadable(int ms) const {
    return WaitFor(fd_, POLLIN, ms);
}
bool TSerialDevice::WaitWritable(int ms) const {
    return WaitFor(fd_, POLLOUT, ms);
}

size_t TSerialDevice::HostInputCount() const {
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return size_t(n);
}

size_t TSerialDevice::HostOutputCount() const {
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0)
        return 0;
    return size_t(n);
}

void TSerialDevice::DiscardHostInput() {
    if (fd_ >= 0)
        tcflush(fd_, TCIFLUSH);
}

void TSerialDevice::DiscardHostOutput() {
    if (fd_ >= 0)
        tcflush(fd_, TCOFLUSH);
}

void TSerialDevice::LinesRefused() {
    // Tries to connect once per Open; later refusals find the flag set.
    if (noModemLines_)
        return;
    noModemLines_ = true;
    // The far end serves the channel under the name of its pty, which the configured path
    // may only link to (a link beside the pty that a user names as the port).
    char opened[PATH_MAX];
    // The resolved name goes first and path_ is the fallback; when both are the same, only the
    // last line tries it. If neither is served, the channel stays closed and the flag still
    // stands.
    if (ttyname_r(fd_, opened, sizeof opened) == 0 && path_ != opened && channel_.Connect(opened))
        return;
    channel_.Connect(path_);
}

uint8_t TSerialDevice::ModemLines() {
    if (fd_ < 0)
        return 0;
    int bits = 0;
    if (!noModemLines_ && ioctl(fd_, TIOCMGET, &bits) != 0) {
        if (!NoModemLines(errno)) {
            Failed(errno);
            return 0;
        }
        LinesRefused();
    }
    // Each call may take one reported change from the channel, so a ring pulse shows as MS_RI in
    // one call and is gone in a later one.
    if (noModemLines_)
        return uint8_t(MS_CTS | MS_DSR | channel_.Lines());
    uint8_t s = 0;
    if (bits & TIOCM_CTS)
        s |= MS_CTS;
    if (bits & TIOCM_DSR)
        s |= MS_DSR;
    if (bits & TIOCM_RI)
        s |= MS_RI;
    if (bits & TIOCM_CD)
        s |= MS_DCD;
    return s;
}

int TSerialDevice::SetLine(int bit, bool on) {
    if (fd_ < 0)
        return -1;
    if (!noModemLines_) {
        // Changes only the named bit, so setting DTR leaves RTS as it is.
        if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0)
            return 0;
        if (!NoModemLines(errno))
            return -1;
        // Falls through on purpose: the request that revealed the missing lines still reaches the
        // channel.
        LinesRefused();
    }
    // The channel has no letter for RTS, so that request is accepted without effect.
    if (bit == TIOCM_DTR)
        channel_.SetDtr(on);
    return 0;
}

int TSerialDevice::SetDtr(bool on) {
    return SetLine(TIOCM_DTR, on);
}
int TSerialDevice::SetRts(bool on) {
    return SetLine(TIOCM_RTS, on);
}

int TSerialDevice::SetBreak(bool on) {
    if (fd_ < 0)
        return -1;
    if (noModemLines_) {
        channel_.SetBreak(on);
        return 0;
    }
    // errno is looked at only when the ioctl failed. A device that does not know break counts as
    // success, but the channel is not brought in from here.
    if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 || NoModemLines(errno))
        return 0;
    return -1;
}

int TSerialDevice::SendBreak() {
    if (fd_ < 0)
        return -1;
    if (noModemLines_) {
        // The far side gets on and off back to back, so the pulse carries no length.
        channel_.SetBreak(true);
        channel_.SetBreak(false);
        return 0;
    }
    return (tcsendbreak(fd_, 0) == 0 || NoModemLines(errno)) ? 0 : -1;
}
