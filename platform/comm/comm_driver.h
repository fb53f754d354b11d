// The communications driver: COM1 to COM9 with the calls, records and numbers of the
// Windows 3.1 communications functions, on host serial devices (termios, non-blocking).
//
// COMn is the device that key "COMn" of section "Ports" of the program's INI file names
// (see SetCommProfilePath), by default /dev/ttyS0 to /dev/ttyS8; a pty works as well.
// The receive and transmit queues have the sizes given at open and live here; bytes move
// between them and the device on every call, so the program, which polls, sees queue
// counts, flow control and modem lines as it would with an interrupt-driven driver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A 16-bit field stored low byte first at any offset, so records hold no padding.
struct TLe16 {
    uint8_t lo;
    uint8_t hi;
    constexpr TLe16(uint16_t v = 0) : lo(uint8_t(v)), hi(uint8_t(v >> 8)) {}
    constexpr operator uint16_t() const { return uint16_t(lo | hi << 8); }
};

// Device control block, 25 bytes, laid out byte by byte as the program's code expects.
struct DCB {
    uint8_t Id;       // the comm id of the device
    TLe16 BaudRate;   // bits per second, or a CBR_ code (0xFF10 and up)
    uint8_t ByteSize; // 5 to 8
    uint8_t Parity;   // NOPARITY ... SPACEPARITY
    uint8_t StopBits; // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
    TLe16 RlsTimeout; // not used by this driver
    TLe16 CtsTimeout; // not used by this driver
    TLe16 DsrTimeout; // not used by this driver
    // Byte 12, lowest bit first.
    uint8_t fBinary : 1;
    uint8_t fRtsDisable : 1; // RTS off while open
    uint8_t fParity : 1;
    uint8_t fOutxCtsFlow : 1; // transmit only while CTS is on
    uint8_t fOutxDsrFlow : 1; // transmit only while DSR is on
    uint8_t fDummy : 2;
    uint8_t fDtrDisable : 1; // DTR off while open
    // Byte 13, lowest bit first.
    uint8_t fOutX : 1; // stop transmitting on XoffChar, resume on XonChar
    uint8_t fInX : 1;  // send XoffChar when the receive queue fills, XonChar when it empties
    uint8_t fPeChar : 1;
    uint8_t fNull : 1;
    uint8_t fChEvt : 1;
    uint8_t fDtrflow : 1; // drop DTR when the receive queue fills
    uint8_t fRtsflow : 1; // drop RTS when the receive queue fills
    uint8_t fDummy2 : 1;
    char XonChar;
    char XoffChar;
    TLe16 XonLim;  // resume input below this many bytes in the receive queue
    TLe16 XoffLim; // stop input above (queue size - XoffLim) bytes
    char PeChar;
    char EofChar;
    char EvtChar;
    TLe16 TxDelay;
};
static_assert(sizeof(DCB) == 25 && alignof(DCB) == 1);
static_assert(offsetof(DCB, BaudRate) == 1 && offsetof(DCB, ByteSize) == 3);
static_assert(offsetof(DCB, StopBits) == 5 && offsetof(DCB, DsrTimeout) == 10);
static_assert(offsetof(DCB, XonChar) == 14 && offsetof(DCB, XonLim) == 16);
static_assert(offsetof(DCB, XoffLim) == 18 && offsetof(DCB, EvtChar) == 22);
static_assert(offsetof(DCB, TxDelay) == 23);

// Queue status filled by GetCommError.
struct COMSTAT {
    uint8_t status; // CSTF_ bits
    uint16_t cbInQue;
    uint16_t cbOutQue;
};

// The driver's per-device event area: SetCommEventMask returns the address of the event
// word; the modem-status byte lies 35 bytes after it.
struct TCommEventArea {
    uint16_t eventWord;
    uint8_t reserved[33];
    uint8_t modemStatus; // layout of the 8250 modem status register
};
static_assert(offsetof(TCommEventArea, modemStatus) == 35);

// Parity, stop bits.
enum : uint8_t { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum : uint8_t { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };

// Rate codes. 0xFF1F, 0xFF23 and 0xFF27 are taken as 57600, 115200 and 230400.
enum : uint16_t {
    CBR_110 = 0xFF10,
    CBR_300 = 0xFF11,
    CBR_600 = 0xFF12,
    CBR_1200 = 0xFF13,
    CBR_2400 = 0xFF14,
    CBR_4800 = 0xFF15,
    CBR_9600 = 0xFF16,
    CBR_19200 = 0xFF18,
    CBR_38400 = 0xFF1B,
    CBR_57600 = 0xFF1F,
    CBR_115200 = 0xFF23,
    CBR_230400 = 0xFF27,
};

// Open and call errors (negative results).
enum : int {
    IE_BADID = -1,     // not COM1 to COM9, or not an open comm id
    IE_OPEN = -2,      // the device is already open (here or in another program)
    IE_NOPEN = -3,     // the device cannot be opened (not permitted) or is not open
    IE_MEMORY = -4,    // the queues cannot be allocated
    IE_DEFAULT = -5,   // a setting is out of range
    IE_HARDWARE = -10, // the device does not exist or is not a serial line
    IE_BYTESIZE = -11,
    IE_BAUDRATE = -12,
};

// Error word of GetCommError.
enum : uint16_t {
    CE_RXOVER = 0x0001,
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
    CE_BREAK = 0x0010,
    CE_CTSTO = 0x0020,
    CE_DSRTO = 0x0040,
    CE_RLSDTO = 0x0080,
    CE_TXFULL = 0x0100, // a write did not fit into the transmit queue
    CE_PTO = 0x0200,
    CE_IOE = 0x0400, // the device reported an input/output error
    CE_DNS = 0x0800,
    CE_OOP = 0x1000,
    CE_MODE = 0x8000, // the comm id is not open
};

// COMSTAT status bits.
enum : uint8_t {
    CSTF_CTSHOLD = 0x01,
    CSTF_DSRHOLD = 0x02,
    CSTF_RLSDHOLD = 0x04,
    CSTF_XOFFHOLD = 0x08,
    CSTF_XOFFSENT = 0x10,
    CSTF_EOF = 0x20,
    CSTF_TXIM = 0x40, // an XON or XOFF waits to go out ahead of the queue
};

// Events of the event word.
enum : uint16_t {
    EV_RXCHAR = 0x0001,
    EV_RXFLAG = 0x0002,
    EV_TXEMPTY = 0x0004,
    EV_CTS = 0x0008,
    EV_DSR = 0x0010,
    EV_RLSD = 0x0020,
    EV_BREAK = 0x0040,
    EV_ERR = 0x0080,
    EV_RING = 0x0100, // ring detected
    EV_PERR = 0x0200,
    EV_CTSS = 0x0400,   // the state of CTS
    EV_DSRS = 0x0800,   // the state of DSR
    EV_RLSDS = 0x1000,  // the state of carrier detect
    EV_RingTe = 0x2000, // ring indicator went off
};

// Modem status byte (8250 modem status register).
enum : uint8_t {
    MS_DCTS = 0x01,
    MS_DDSR = 0x02,
    MS_TERI = 0x04,
    MS_DDCD = 0x08,
    MS_CTS = 0x10,
    MS_DSR = 0x20,
    MS_RI = 0x40,
    MS_DCD = 0x80,
};

// The change bits between two readings of the state bits: CTS, DSR and carrier changed,
// ring gone off.
constexpr uint8_t ModemChangeBits(uint8_t before, uint8_t now) {
    uint8_t changed = uint8_t(before ^ now);
    return uint8_t(((changed & MS_CTS) ? MS_DCTS : 0) | ((changed & MS_DSR) ? MS_DDSR : 0) |
                   ((changed & MS_DCD) ? MS_DDCD : 0) |
                   ((changed & MS_RI) && !(now & MS_RI) ? MS_TERI : 0));
}

// EscapeCommFunction codes.
enum : int {
    SETXOFF = 1, // act as if XOFF was received
    SETXON = 2,  // act as if XON was received
    SETRTS = 3,
    CLRRTS = 4,
    SETDTR = 5,
    CLRDTR = 6,
    GETMAXCOM = 9, // the highest COM port, 0-based (8 = COM9)
};

// FlushComm queues.
enum : int { COMM_TRANSMIT_QUEUE = 0, COMM_RECEIVE_QUEUE = 1 };

// "COM1" to "COM9", with or without the colon, in any case. Returns the comm id (0 =
// COM1) or a negative IE_ code; see CommOpenProblem for an explanation of a failure.
int OpenComm(const char* name, uint16_t inQueueSize, uint16_t outQueueSize);
// Sends what the transmit queue holds (giving up when the line does not move for two
// seconds) and closes the device. 0, or IE_NOPEN when the id is not open.
int CloseComm(int id);
// Bytes read; when an error is pending the count is returned negated (GetCommError
// reports and clears it). 0 for an id that is not open.
int ReadComm(int id, void* buffer, int count);
// Bytes queued: as many as fit; when not all fit, CE_TXFULL is set and the count is
// returned negated. 0 for an id that is not open.
int WriteComm(int id, const void* buffer, int count);
// Fills the status (when not null) and returns and clears the error word.
uint16_t GetCommError(int id, COMSTAT* status);
int GetCommState(int id, DCB* dcb);
// Applies the settings to the device the DCB's Id names. 0 or a negative IE_ code.
int SetCommState(const DCB* dcb);
int FlushComm(int id, int queue);
// 0 or negative for the line and flow functions; the port number for GETMAXCOM (which
// needs no open id).
long EscapeCommFunction(int id, int function);
int SetCommBreak(int id);
int ClearCommBreak(int id);
// Enables events and returns the event word of the device (null for an id not open).
uint16_t* SetCommEventMask(int id, uint16_t mask);
// The event word before clearing the given events.
uint16_t GetCommEventMask(int id, uint16_t clear);

// The INI file whose section "Ports" maps COM1 to COM9 (a full path; the program's
// zvwin.ini in the start directory). Until it is set, the default devices are used.
void SetCommProfilePath(const std::string& iniPath);
// The host device of COM(port + 1), port 0 to 8; "" for other numbers.
std::string CommDevicePath(int port);
// Why the last OpenComm (or BIOS initialisation) failed, in words the user can act on;
// "" after a successful open.
std::string CommOpenProblem();

// The reason of the last failed open, for callers that word it themselves.
enum class TCommFailure {
    None,         // the last open succeeded
    NoSuchPort,   // not COM1 to COM9
    NoDevice,     // the mapped device does not exist (unplugged, wrong name)
    NoPermission, // the user may not open it; group names the device's group
    InUse,        // open here or in another program
    NotSerial,    // the path is not a serial line (a plain file, a disk, ...)
    NoHardware,   // a serial device node with no UART behind it
    NoMemory,     // the queues could not be allocated
    Other,        // any other error: err says which
};
struct TCommOpenFailure {
    TCommFailure kind = TCommFailure::None;
    int port = -1;     // 0 = COM1, -1 when the name was not a port
    std::string path;  // the device the port maps to
    std::string group; // NoPermission: the group that owns the device ("" when unknown)
    int err = 0;       // the errno behind it, 0 when none
};
TCommOpenFailure CommOpenFailure();

// Writes the device of COM(port + 1) to section "Ports" of the INI file (key "COMn");
// "" removes the key, so the default device applies again. False when no INI file is set,
// the port number is not 0 to 8 or the file cannot be written. Takes effect at the next
// open of the port.
bool SetCommDevicePath(int port, const std::string& path);
// The serial devices present, for choosing a mapping: ttyS<n> that have a UART behind
// them, ttyUSB<n>, ttyACM<n> (in number order) and the stable names in serial/by-id,
// as paths under devRoot. Whether a ttyS has a UART is read from sysTtyRoot/<name>/type
// (0 = none), else asked of the device (TIOCGSERIAL); a device that cannot tell is listed.
std::vector<std::string> ListSerialDevices(const std::string& devRoot = "/dev",
                                           const std::string& sysTtyRoot = "/sys/class/tty");

// Calls notify after the driver moved bytes because the device had bytes to read, or had
// room again while the transmit queue holds bytes, or because the line was lost; at most
// once per readiness event. The calls come from the window layer's event loop (or from
// PollIoWatches without one). The device is watched for reading only while the receive
// queue has room (flow control stops the watch until the program reads) and for writing
// only while bytes wait to go, so an idle line costs nothing. nullptr stops the calls.
// 0, or IE_BADID for an id that is not open.
int EnableCommNotification(int id, std::function<void()> notify);
// True once the device went away (hang-up, input/output error, adapter unplugged): the
// driver closed the descriptor and stopped watching it, GetCommError reported CE_IOE once,
// received bytes stay readable, the transmit queue is emptied and writes queue nothing.
// The id stays open until CloseComm; reopening is CloseComm and OpenComm. False for an
// id that is not open.
bool CommLineLost(int id);
