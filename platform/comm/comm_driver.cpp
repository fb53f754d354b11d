#include "platform/comm/comm_driver.h"

#include "platform/comm/serial_device.h"
#include "platform/sys/clock.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <memory>
#include <new>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxPorts = 9;
// CloseComm gives up sending the rest of the queue when the line has not moved this long.
constexpr uint32_t kCloseStallMs = 2000;

// A fixed-capacity byte ring.
class TRing {
public:
    explicit TRing(size_t capacity) : buf_(capacity) {}
    size_t Count() const { return count_; }
    size_t Free() const { return buf_.size() - count_; }
    size_t Capacity() const { return buf_.size(); }
    void Clear() { head_ = count_ = 0; }

    size_t Put(const uint8_t* p, size_t n) {
        n = std::min(n, Free());
        for (size_t done = 0; done < n;) {
            size_t at = (head_ + count_) % buf_.size();
            size_t run = std::min(n - done, buf_.size() - at);
            std::memcpy(&buf_[at], p + done, run);
            done += run;
            count_ += run;
        }
        return n;
    }
    // The oldest n bytes, left in the ring.
    size_t Peek(uint8_t* p, size_t n) const {
        n = std::min(n, count_);
        if (n == 0)
            return 0;
        size_t first = std::min(n, buf_.size() - head_);
        std::memcpy(p, &buf_[head_], first);
        std::memcpy(p + first, buf_.data(), n - first);
        return n;
    }
    size_t Get(uint8_t* p, size_t n) {
        n = Peek(p, n);
        Drop(n);
        return n;
    }
    // The oldest bytes that lie in one piece.
    const uint8_t* Front(size_t& len) const {
        len = std::min(count_, buf_.size() - head_);
        return count_ ? &buf_[head_] : nullptr;
    }
    void Drop(size_t n) {
        n = std::min(n, count_);
        head_ = buf_.empty() ? 0 : (head_ + n) % buf_.size();
        count_ -= n;
    }

private:
    std::vector<uint8_t> buf_;
    size_t head_ = 0;
    size_t count_ = 0;
};

struct TComPort {
    TComPort(int portId, size_t inSize, size_t outSize) : id(portId), rx(inSize), tx(outSize) {}
    ~TComPort() {
        RemoveIoWatch(watch);
        RemoveIoWatch(lineWatch);
    }
    int id;
    TSerialDevice dev;
    TRing rx;
    TRing tx;
    DCB dcb{};
    uint16_t error = 0;
    uint16_t eventMask = 0;
    TCommEventArea events{};
    std::chrono::steady_clock::time_point serviced{}; // the device was last asked
    uint8_t lines = 0;                                // MS_ state bits as last read
    bool xoffHold = false; // the peer sent XOFF (or SETXOFF): transmission stops
    bool xoffSent = false; // we sent XOFF: the peer should stop
    bool dtrHeld = false;  // DTR dropped by DTR input flow
    bool dtrOn = true;     // DTR as last asked for
    bool breakOn = false;
    int pending = -1;  // XON or XOFF to send ahead of the queue
    bool lost = false; // the device went away; the descriptor is closed
    int watch = 0;     // the descriptor watch while notification is on
    int lineWatch = 0; // the same for the modem-line channel of a device without lines
    std::function<void()> notify;
};

std::array<std::unique_ptr<TComPort>, kMaxPorts> gPorts;
std::string gProfilePath;
TCommOpenFailure gFailure;

TComPort* Find(int id) {
    if (id < 0 || id >= kMaxPorts)
        return nullptr;
    return gPorts[size_t(id)].get();
}

void Event(TComPort& p, uint16_t ev) {
    p.events.eventWord |= uint16_t(ev & p.eventMask);
}

void SetState(TComPort& p, uint16_t ev, bool on) {
    if (!(p.eventMask & ev))
        return;
    if (on)
        p.events.eventWord |= ev;
    else
        p.events.eventWord &= uint16_t(~ev);
}

void UpdateLines(TComPort& p, uint8_t now) {
    uint8_t changed = now ^ p.lines;
    if (changed) {
        if (changed & MS_CTS)
            Event(p, EV_CTS);
        if (changed & MS_DSR)
            Event(p, EV_DSR);
        if (changed & MS_DCD)
            Event(p, EV_RLSD);
        if (changed & MS_RI)
            Event(p, (now & MS_RI) ? EV_RING : EV_RingTe);
        uint8_t deltas = ModemChangeBits(p.lines, now);
        // As the UART's register: the change bits stand until the next change.
        p.events.modemStatus = uint8_t(now | deltas);
        p.lines = now;
    }
    SetState(p, EV_CTSS, now & MS_CTS);
    SetState(p, EV_DSRS, now & MS_DSR);
    SetState(p, EV_RLSDS, now & MS_DCD);
}

void PollLines(TComPort& p) {
    UpdateLines(p, p.dev.ModemLines());
}

void DeviceReady(int id);

// A change of the lines a modem-line channel reports wakes the program as bytes do; the
// watch goes with the channel.
void UpdateLineWatch(TComPort& p) {
    const int fd = p.lost || !p.notify ? -1 : p.dev.LineChannelFd();
    if (fd < 0 && p.lineWatch) {
        RemoveIoWatch(p.lineWatch);
        p.lineWatch = 0;
    } else if (fd >= 0 && !p.lineWatch) {
        p.lineWatch = AddIoWatch(fd, true, false, [id = p.id] { DeviceReady(id); });
    }
}

// A read that comes back short has emptied the device, so the device is not asked again;
// a descriptor that has just been reported ready is read without asking first.
void Receive(TComPort& p, bool reported) {
    uint8_t chunk[4096];
    bool ask = !reported;
    while (p.rx.Free() > 0) {
        if (ask && !p.dev.HasInput())
            break;
        const size_t wanted = std::min(sizeof chunk, p.rx.Free());
        ssize_t n = p.dev.Read(chunk, wanted);
        if (n < 0)
            p.error |= CE_IOE;
        if (n == 0 && !ask) {
            // Ready for something else, or hung up: asking tells which.
            ask = true;
            continue;
        }
        if (n <= 0)
            break;
        size_t kept = 0;
        for (ssize_t i = 0; i < n; ++i) {
            uint8_t c = chunk[i];
            if (p.dcb.fOutX && c == uint8_t(p.dcb.XoffChar)) {
                p.xoffHold = true;
                continue;
            }
            if (p.dcb.fOutX && c == uint8_t(p.dcb.XonChar)) {
                p.xoffHold = false;
                continue;
            }
            if (c == uint8_t(p.dcb.EvtChar))
                Event(p, EV_RXFLAG);
            chunk[kept++] = c;
        }
        if (kept) {
            p.rx.Put(chunk, kept);
            Event(p, EV_RXCHAR);
        }
        if (size_t(n) < wanted)
            break;
        ask = true;
    }
}

// XOFF (or DTR dropped) above the XOFF level, XON (DTR raised) below the XON limit.
void InputFlow(TComPort& p) {
    size_t count = p.rx.Count();
    size_t capacity = p.rx.Capacity();
    size_t high = capacity > p.dcb.XoffLim ? capacity - p.dcb.XoffLim : 0;
    bool full = count > high;
    bool drained = count < p.dcb.XonLim || count == 0;
    if (p.dcb.fInX) {
        if (!p.xoffSent && full) {
            p.xoffSent = true;
            p.pending = uint8_t(p.dcb.XoffChar);
        } else if (p.xoffSent && drained) {
            p.xoffSent = false;
            p.pending = uint8_t(p.dcb.XonChar);
        }
    } else if (p.xoffSent) { // flow turned off while the peer was stopped
        p.xoffSent = false;
        p.pending = uint8_t(p.dcb.XonChar);
    }
    if (p.dcb.fDtrflow) {
        if (!p.dtrHeld && full) {
            p.dtrHeld = true;
            p.dev.SetDtr(false);
        } else if (p.dtrHeld && drained) {
            p.dtrHeld = false;
            p.dev.SetDtr(p.dtrOn);
        }
    } else if (p.dtrHeld) {
        p.dtrHeld = false;
        p.dev.SetDtr(p.dtrOn);
    }
}

bool TransmitHeld(const TComPort& p) {
    return p.breakOn || p.xoffHold || (p.dcb.fOutxDsrFlow && !(p.lines & MS_DSR));
}

// Reads while the receive queue has room; writes while bytes wait and the line is not held.
void UpdateWatch(TComPort& p) {
    if (!p.watch)
        return;
    bool send = p.pending >= 0 || (p.tx.Count() > 0 && !TransmitHeld(p));
    SetIoWatchEvents(p.watch, p.rx.Free() > 0, send);
}

// The device went away: stop using it, so a dead descriptor costs nothing, and let the
// program see it once, as an error and as lines that dropped.
void LoseLine(TComPort& p) {
    if (p.lost)
        return;
    p.lost = true;
    p.error |= CE_IOE;
    RemoveIoWatch(p.watch);
    p.watch = 0;
    p.dev.Close();
    UpdateLineWatch(p);
    p.tx.Clear();
    p.pending = -1;
    p.breakOn = false;
    UpdateLines(p, 0);
    Event(p, EV_ERR);
}

void Transmit(TComPort& p) {
    if (p.lost)
        return;
    if (p.pending >= 0) {
        uint8_t c = uint8_t(p.pending);
        ssize_t n = p.dev.Write(&c, 1);
        if (n < 0)
            p.error |= CE_IOE;
        if (n != 1)
            return;
        p.pending = -1;
    }
    if (TransmitHeld(p))
        return;
    bool had = p.tx.Count() > 0;
    while (p.tx.Count() > 0) {
        size_t len = 0;
        const uint8_t* front = p.tx.Front(len);
        uint8_t joined[4096];
        if (len < p.tx.Count() && len < sizeof joined) {
            // The queue wraps round: both pieces go in one write, so a block leaves whole.
            len = p.tx.Peek(joined, sizeof joined);
            front = joined;
        }
        ssize_t n = p.dev.Write(front, len);
        if (n < 0)
            p.error |= CE_IOE;
        if (n <= 0)
            break;
        p.tx.Drop(size_t(n));
    }
    if (had && p.tx.Count() == 0)
        Event(p, EV_TXEMPTY);
}

// Moves bytes between the queues and the device; done on every call.
void Service(TComPort& p, bool reported = false) {
    if (p.lost)
        return;
    p.serviced = std::chrono::steady_clock::now();
    PollLines(p);
    UpdateLineWatch(p);
    Receive(p, reported);
    InputFlow(p);
    Transmit(p);
    if (p.dev.Gone())
        LoseLine(p);
    else
        UpdateWatch(p);
}

// The queues' own work, without asking the device for input: flow control, what waits to
// go out, the watch.
void ServiceQueues(TComPort& p) {
    if (p.lost)
        return;
    InputFlow(p);
    Transmit(p);
    UpdateWatch(p);
}

// A reader taking received bytes one at a time would otherwise ask the device (modem
// lines, poll, read) several times a byte: while the receive queue has what the call
// wants, the device is asked at most once a millisecond, which is still soon enough for
// the peer's XOFF and for a line that goes away.
void ServiceForReading(TComPort& p, size_t wanted) {
    using namespace std::chrono;
    if (p.rx.Count() >= wanted && steady_clock::now() - p.serviced < milliseconds(1))
        ServiceQueues(p);
    else
        Service(p);
}

// Questions about the queues, the events and the line, and a write, ask the device again only
// when it was last asked a millisecond ago or more: the pump and its step ask several in a row
// right after the device was read, and each would otherwise cost a system call before the
// step's next write.
void ServiceUnlessFresh(TComPort& p) {
    using namespace std::chrono;
    if (steady_clock::now() - p.serviced < milliseconds(1))
        ServiceQueues(p);
    else
        Service(p);
}

// The descriptor is ready: move the bytes, then tell the program once.
void DeviceReady(int id) {
    TComPort* p = Find(id);
    if (!p)
        return;
    Service(*p, true);
    // A copy: the program may close the port or stop the notification from inside.
    std::function<void()> notify = p->notify;
    if (notify)
        notify();
}

uint8_t StatusBits(const TComPort& p) {
    uint8_t s = 0;
    if (p.dcb.fOutxCtsFlow && !(p.lines & MS_CTS))
        s |= CSTF_CTSHOLD;
    if (p.dcb.fOutxDsrFlow && !(p.lines & MS_DSR))
        s |= CSTF_DSRHOLD;
    if (p.xoffHold)
        s |= CSTF_XOFFHOLD;
    if (p.xoffSent)
        s |= CSTF_XOFFSENT;
    if (p.pending >= 0)
        s |= CSTF_TXIM;
    return s;
}

// "COMn" or "COMn:" in any case; the port number 0-8 or -1.
int ParsePortName(const char* name) {
    if (!name || std::strlen(name) < 4)
        return -1;
    if ((name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm')
        return -1;
    if (name[3] < '1' || name[3] > '9')
        return -1;
    if (name[4] != '\0' && !(name[4] == ':' && name[5] == '\0'))
        return -1;
    return name[3] - '1';
}

// name is prefix followed by digits only; its number, else -1.
long NumberAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether ttyS<n> has a UART: the kernel's port type, else the device's own answer.
bool HasUart(const std::string& devPath, const std::string& sysDir) {
    std::ifstream type(sysDir + "/type");
    int t = -1;
    if (type >> t)
        return t != PORT_UNKNOWN;
    int fd = ::open(devPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot tell (not permitted): let the user choose it
    serial_struct ss{};
    bool known = ioctl(fd, TIOCGSERIAL, &ss) == 0;
    ::close(fd);
    return known && ss.type != PORT_UNKNOWN;
}

int Counted(const TComPort& p, size_t n) {
    return p.error ? -int(n) : int(n);
}

} // namespace

void SetCommProfilePath(const std::string& iniPath) {
    gProfilePath = iniPath;
}

std::string CommDevicePath(int port) {
    if (port < 0 || port >= kMaxPorts)
        return "";
    std::string fallback = "/dev/ttyS" + std::to_string(port);
    if (gProfilePath.empty())
        return fallback;
    std::string key = "COM" + std::to_string(port + 1);
    return ReadProfileString(gProfilePath, "Ports", key, fallback);
}

std::string CommOpenProblem() {
    std::string text = DescribeOpenFailure(gFailure);
    if (text.empty() || gFailure.port < 0)
        return text;
    return "COM" + std::to_string(gFailure.port + 1) + ": " + text;
}

TCommOpenFailure CommOpenFailure() {
    return gFailure;
}

void SetCommOpenFailure(const TCommOpenFailure& why) {
    gFailure = why;
}

std::vector<std::string> ListSerialDevices(const std::string& devRoot,
                                           const std::string& sysTtyRoot) {
    std::vector<std::string> found;
    const std::vector<std::string> names = DirectoryNames(devRoot);
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::vector<std::pair<long, std::string>> numbered;
        for (const std::string& name : names)
            if (long n = NumberAfter(name, prefix); n >= 0)
                numbered.emplace_back(n, name);
        std::sort(numbered.begin(), numbered.end());
        for (const auto& [n, name] : numbered) {
            const std::string path = devRoot + "/" + name;
            if (std::string(prefix) != "ttyS" || HasUart(path, sysTtyRoot + "/" + name))
                found.push_back(path);
        }
    }
    const std::string byId = devRoot + "/serial/by-id";
    for (const std::string& name : DirectoryNames(byId))
        found.push_back(byId + "/" + name);
    return found;
}

bool SetCommDevicePath(int port, const std::string& path) {
    if (gProfilePath.empty() || port < 0 || port >= kMaxPorts)
        return false;
    std::string key = "COM" + std::to_string(port + 1);
    return WritePrivateProfileString("Ports", key.c_str(), path.empty() ? nullptr : path.c_str(),
                                     gProfilePath.c_str());
}

int OpenComm(const char* name, uint16_t inQueueSize, uint16_t outQueueSize) {
    int id = ParsePortName(name);
    gFailure = TCommOpenFailure{};
    if (id < 0) {
        gFailure.kind = TCommFailure::NoSuchPort;
        gFailure.path = name ? name : "";
        return IE_BADID;
    }
    std::string path = CommDevicePath(id);
    gFailure.port = id;
    gFailure.path = path;
    if (gPorts[size_t(id)]) {
        gFailure.kind = TCommFailure::InUse;
        return IE_OPEN;
    }
    std::unique_ptr<TComPort> p;
    try {
        p = std::make_unique<TComPort>(id, inQueueSize, outQueueSize);
    } catch (const std::bad_alloc&) {
        gFailure.kind = TCommFailure::NoMemory;
        return IE_MEMORY;
    }
    int rc = p->dev.Open(path, gFailure);
    if (rc != 0)
        return rc;
    p->dev.ReadSettings(p->dcb);
    p->dcb.Id = uint8_t(id);
    p->dcb.XonChar = 0x11;
    p->dcb.XoffChar = 0x13;
    p->lines = p->dev.ModemLines();
    p->events.modemStatus = p->lines;
    gPorts[size_t(id)] = std::move(p);
    return id;
}

int CloseComm(int id) {
    TComPort* p = Find(id);
    if (!p)
        return IE_NOPEN;
    // Let the queue go out while the line moves; a held or dead line does not keep us.
    uint32_t lastMove = GetTickCount();
    size_t left = p->tx.Count() + p->dev.HostOutputCount();
    for (int round = 0; left > 0 && round < 100000; ++round) {
        Service(*p);
        size_t now = p->tx.Count() + p->dev.HostOutputCount();
        if (now < left)
            lastMove = GetTickCount();
        left = now;
        if (left == 0 || GetTickCount() - lastMove >= kCloseStallMs)
            break;
        p->dev.WaitWritable(10);
    }
    if (left > 0)
        p->dev.DiscardHostOutput();
    if (p->breakOn)
        p->dev.SetBreak(false);
    gPorts[size_t(id)].reset();
    return 0;
}

int ReadComm(int id, void* buffer, int count) {
    TComPort* p = Find(id);
    if (!p || !buffer || count <= 0)
        return 0;
    // The room the read makes reaches the flow control and the watch at once; the watch
    // brings what the device holds.
    ServiceForReading(*p, size_t(count));
    size_t n = p->rx.Get(static_cast<uint8_t*>(buffer), size_t(count));
    if (n > 0)
        ServiceQueues(*p);
    return Counted(*p, n);
}

int WriteComm(int id, const void* buffer, int count) {
    TComPort* p = Find(id);
    if (!p || !buffer || count <= 0)
        return 0;
    ServiceUnlessFresh(*p);
    if (p->lost)
        return Counted(*p, 0);
    size_t n = p->tx.Put(static_cast<const uint8_t*>(buffer), size_t(count));
    if (n < size_t(count))
        p->error |= CE_TXFULL;
    // The device was asked just before: the bytes go out at once.
    ServiceUnlessFresh(*p);
    return Counted(*p, n);
}

uint16_t GetCommError(int id, COMSTAT* status) {
    TComPort* p = Find(id);
    if (!p) {
        if (status)
            *status = COMSTAT{};
        return CE_MODE;
    }
    ServiceUnlessFresh(*p);
    if (status) {
        status->status = StatusBits(*p);
        status->cbInQue = uint16_t(p->rx.Count());
        status->cbOutQue = uint16_t(p->tx.Count());
    }
    uint16_t error = p->error;
    p->error = 0;
    return error;
}

int GetCommState(int id, DCB* dcb) {
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    if (!dcb)
        return IE_DEFAULT;
    *dcb = p->dcb;
    return 0;
}

int SetCommState(const DCB* dcb) {
    if (!dcb)
        return IE_DEFAULT;
    TComPort* p = Find(dcb->Id);
    if (!p)
        return IE_BADID;
    // A lost line keeps the settings for nothing: the port is reopened to use them.
    int rc = p->lost ? 0 : p->dev.ApplySettings(*dcb);
    if (rc != 0)
        return rc;
    p->dcb = *dcb;
    if (!p->dcb.fOutX)
        p->xoffHold = false;
    Service(*p);
    return 0;
}

int FlushComm(int id, int queue) {
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    if (queue == COMM_TRANSMIT_QUEUE) {
        p->tx.Clear();
        p->dev.DiscardHostOutput();
    } else if (queue == COMM_RECEIVE_QUEUE) {
        p->rx.Clear();
        p->dev.DiscardHostInput();
    } else {
        return IE_DEFAULT;
    }
    Service(*p);
    return 0;
}

long EscapeCommFunction(int id, int function) {
    if (function == GETMAXCOM)
        return kMaxPorts - 1;
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    int rc = 0;
    switch (function) {
    case SETXOFF:
        p->xoffHold = true;
        break;
    case SETXON:
        p->xoffHold = false;
        break;
    case SETRTS:
        rc = p->dev.SetRts(true);
        break;
    case CLRRTS:
        rc = p->dev.SetRts(false);
        break;
    case SETDTR:
    case CLRDTR:
        p->dtrOn = function == SETDTR;
        if (!p->dtrHeld)
            rc = p->dev.SetDtr(p->dtrOn);
        break;
    default:
        return IE_DEFAULT;
    }
    if (p->lost)
        return 0;
    Service(*p);
    return rc;
}

int SetCommBreak(int id) {
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    if (p->lost)
        return 0;
    p->breakOn = true;
    int rc = p->dev.SetBreak(true);
    UpdateWatch(*p);
    return rc;
}

int ClearCommBreak(int id) {
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    if (p->lost)
        return 0;
    p->breakOn = false;
    int rc = p->dev.SetBreak(false);
    Service(*p);
    return rc;
}

uint16_t* SetCommEventMask(int id, uint16_t mask) {
    TComPort* p = Find(id);
    if (!p)
        return nullptr;
    p->eventMask = mask;
    p->events.eventWord = 0;
    Service(*p);
    return &p->events.eventWord;
}

uint16_t GetCommEventMask(int id, uint16_t clear) {
    TComPort* p = Find(id);
    if (!p)
        return 0;
    ServiceUnlessFresh(*p);
    uint16_t word = p->events.eventWord;
    p->events.eventWord &= uint16_t(~clear);
    return word;
}

int EnableCommNotification(int id, std::function<void()> notify) {
    TComPort* p = Find(id);
    if (!p)
        return IE_BADID;
    p->notify = std::move(notify);
    if (!p->notify || p->lost) {
        RemoveIoWatch(p->watch);
        p->watch = 0;
        UpdateLineWatch(*p);
        return 0;
    }
    if (!p->watch)
        p->watch = AddIoWatch(p->dev.Fd(), false, false, [id] { DeviceReady(id); });
    Service(*p);
    return 0;
}

bool CommLineLost(int id) {
    TComPort* p = Find(id);
    if (!p)
        return false;
    // With a watch on the descriptor a hang-up wakes the watch, which serves the device at
    // once; without one only asking the device shows it.
    if (p->notify)
        ServiceUnlessFresh(*p);
    else
        Service(*p);
    return p->lost;
}
