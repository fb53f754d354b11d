/*
 * Turns a device record into an open port and keeps the program's current port, the text of the
 * last problem, and the callbacks that ports and recordings use. Selecting a device finds its
 * slot, copies it to the working record and builds the port from that copy. When a port cannot be
 * opened, a null port takes its place and the reason is stored, so later code still has a port to
 * call. ReopenCurrentPort can then retry quietly from the same record.
 */
#include "app/device_binding.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/res_strings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/common_dialogs.h"
#include "ports/int14_port.h"
#include "ports/null_port.h"
#include "ports/window_port.h"

namespace {

constexpr uint16_t kBaudCodes[] = {CBR_110,   CBR_300,   CBR_1200,  CBR_2400,   CBR_4800,  CBR_9600,
                                   CBR_19200, CBR_38400, CBR_57600, CBR_115200, CBR_230400};
constexpr int32_t kFaxBauds[] = {2400, 4800, 7200, 9600, 12000, 14400};
// Both defaults are positions in the tables above, not rates: 3 is 2400 in the baud table and 9600
// in the fax table.
constexpr uint16_t kDefaultBaudIndex = 3;
constexpr uint16_t kDefaultFaxBaudIndex = 3;
constexpr uint16_t kStrNoSuchPort = 9300;
// Why a port cannot be used, 9310 + the reason's place in this list.
enum : uint16_t {
    kStrNoDevice = 9310,
    kStrNoPermissionGroup = 9311,
    kStrNoPermission = 9312,
    kStrInUse = 9313,
    kStrNotSerial = 9314,
    kStrNoHardware = 9315,
    kStrNoMemory = 9316,
    kStrCannotOpen = 9317,
    kStrLineLost = 9318,
};
constexpr const char* kDefaultToken = "-Default-";
constexpr const char* kCurrentToken = "-Current-";

std::unique_ptr<TAbstractPort> gPort;
std::string gOpenProblem;
std::function<void()> gActivityNotify;
TModemStringSender gSender = nullptr;
TDeviceRecordHook gRecordHook = nullptr;

// Each kind of flow control is switched off explicitly when the record does not ask for it,
// because ReconfigurePort also runs this on a port that may still have the previous settings.
void ApplyFlowControl(TAbstractPort& port, const TDevice& d) {
    if (d.XonXoff)
        port.EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
    else
        port.DisableXonXoff();
    if (d.CtsRts || d.DsrDtr) {
        // The two handshakes can be combined: CtsRts alone sets the CTS and RTS flags, and both
        // options together set all four.
        uint8_t flags = 0;
        if (d.CtsRts)
            flags |= kFlowCtsOutput | kFlowRtsInput;
        if (d.DsrDtr)
            flags |= kFlowDsrOutput | kFlowDtrInput;
        port.EnableHardwareFlow(kDeviceXoffLevel, kDeviceXonLimit, flags);
    } else {
        port.DisableHardwareFlow();
    }
}

// A plain lookup: slot names only, tokens are not resolved.
int FindNamedSlot(const char* name) {
    if (!name || !*name)
        return -1;
    // Lengths are bounded because a name that fills its field may have no terminating NUL. A
    // longer search name is compared by its first sizeof(TDevice::Name) characters.
    const std::string_view n(name, strnlen(name, sizeof(TDevice::Name)));
    for (int k = 0; k < kDeviceCount; ++k) {
        const char* slot = Settings().Devices[k].Name;
        // Unnamed slots are passed over, and if two slots share a name the lower one is found.
        if (slot[0] && hostfs::EqualsIgnoringCase(std::string_view(slot, strnlen(slot, 21)), n))
            return k;
    }
    return -1;
}

bool IsToken(const char* name, const char* token) {
    return name && hostfs::EqualsIgnoringCase(name, token);
}

// The COM number (1-9) of a device's Port: COM1-COM9, and COM1-COM4 through Int 14.
int ComNumber(uint16_t port) {
    // Port 0 gives COM1 and port 8 gives COM9; the BIOS ports start again, so 9 gives 9 - 8 = COM1
    // and 12 gives COM4.
    return port <= kLastComPort ? port + 1 : port - kLastComPort;
}

// All three values are always passed, in the order number, text, text. A string may use fewer of
// them, but must take them in that order; the result is cut at 639 characters.
std::string Format(uint16_t id, int com, const std::string& a = "", const std::string& b = "") {
    char text[640];
    std::snprintf(text, sizeof text, LoadResString(id), com, a.c_str(), b.c_str());
    return text;
}

} // namespace

std::string DescribePortFailure(const TCommOpenFailure& f) {
    const int com = f.port + 1;
    switch (f.kind) {
    case TCommFailure::None:
        return "";
    case TCommFailure::NoSuchPort:
    case TCommFailure::NoDevice:
        return Format(kStrNoDevice, com, f.path);
    case TCommFailure::NoPermission:
        // The group is named only when the failure supplies one; the two strings differ in taking
        // that extra argument.
        return f.group.empty() ? Format(kStrNoPermission, com, f.path)
                               : Format(kStrNoPermissionGroup, com, f.path, f.group);
    case TCommFailure::InUse:
        return Format(kStrInUse, com, f.path);
    case TCommFailure::NotSerial:
        return Format(kStrNotSerial, com, f.path);
    case TCommFailure::NoHardware:
        return Format(kStrNoHardware, com, f.path);
    case TCommFailure::NoMemory:
        return Format(kStrNoMemory, com);
    case TCommFailure::Other:
        break;
    }
    // Reached for Other, and for any kind the switch does not list; the system's own error text
    // then gives the reason.
    return Format(kStrCannotOpen, com, f.path, std::strerror(f.err));
}

namespace {

// Builds and opens the device's port into port, the null port when that fails; whether the
// device's own port opened. Quietly: no beep.
bool BuildPort(std::unique_ptr<TAbstractPort>& port, const TDevice& d, bool quiet) {
    const uint16_t baud = BaudCodeOfIndex(d.BaudIndex);
    const uint8_t parity = ParityOfIndex(d.Parity);
    const uint8_t dataBits = DataBitsOfIndex(d.DataBits);
    const uint8_t stopBits = StopBitsOfIndex(d.StopBits);
    // The old port closes its device before the new one opens it.
    port.reset();
    gOpenProblem.clear();
    if (d.Port > kLastBiosPort) {
        char text[256];
        std::snprintf(text, sizeof text, LoadResString(kStrNoSuchPort), int(d.Port));
        gOpenProblem = text;
    } else {
        if (d.Port > kLastComPort)
            port = std::make_unique<TInt14Port>(int16_t(d.Port - 9), baud, parity, dataBits,
                                                stopBits, kDeviceQueueSize, kDeviceQueueSize);
        else
            port = std::make_unique<TWindowPort>(int16_t(d.Port), baud, parity, dataBits, stopBits,
                                                 kDeviceQueueSize, kDeviceQueueSize);
        if (!port->Open()) {
            // The failure details are fetched right after Open fails, before the failed port is
            // destroyed and before anything else can try to open a device.
            gOpenProblem = DescribePortFailure(CommOpenFailure());
            port.reset();
        }
    }
    // Taken before the null port is put in place; afterwards port is never empty and could not
    // tell success from failure.
    const bool opened = port != nullptr;
    if (!port) {
        if (!quiet)
            MessageBeep(0);
        port = std::make_unique<TNullPort>(baud, parity, dataBits, stopBits);
    }
    // The null port gets the callback and the flow control settings too, so callers need no
    // special case for it.
    port->SetActivityNotify(gActivityNotify);
    ApplyFlowControl(*port, d);
    return opened;
}

} // namespace

uint16_t BaudCodeOfIndex(uint16_t i) {
    return kBaudCodes[i < std::size(kBaudCodes) ? size_t(i) : size_t(kDefaultBaudIndex)];
}
uint8_t ParityOfIndex(uint16_t p) {
    // Values up to SPACEPARITY are already the codes the port takes; anything larger means no
    // parity.
    return p <= SPACEPARITY ? uint8_t(p) : uint8_t(NOPARITY);
}
uint8_t DataBitsOfIndex(uint16_t d) {
    // Only 0 selects 7 bits. Every other value, damaged ones included, gives 8.
    return d == 0 ? 7 : 8;
}
uint8_t StopBitsOfIndex(uint16_t s) {
    return s == 1 ? TWOSTOPBITS : ONESTOPBIT;
}
int32_t FaxBaudOfIndex(uint16_t i) {
    return kFaxBauds[i < std::size(kFaxBauds) ? size_t(i) : size_t(kDefaultFaxBaudIndex)];
}

std::unique_ptr<TAbstractPort>& CurrentPort() {
    return gPort;
}
const std::string& PortOpenProblem() {
    // A lost line is noticed only when someone asks, and only if no open failure is already
    // recorded. The text then stays until the next port is built, which clears it.
    if (gOpenProblem.empty() && gPort && gPort->LineLost()) {
        const uint16_t p = Settings().CurrentDevice.Port;
        gOpenProblem = Format(kStrLineLost, ComNumber(p), PortDevicePath(p));
    }
    return gOpenProblem;
}
void SetModemStringSender(TModemStringSender sender) {
    gSender = sender;
}

void SetDeviceRecordHook(TDeviceRecordHook hook) {
    gRecordHook = hook;
}
TDeviceRecordHook DeviceRecordHook() {
    return gRecordHook;
}

void OpenDevicePort(std::unique_ptr<TAbstractPort>& port, const TDevice& d, bool sendInit) {
    BuildPort(port, d, false);
    // The init string goes out only without a carrier, since with a call in progress it would be
    // sent down the connection as data.
    if (sendInit && !port->GetDCD() && gSender)
        gSender(*port, d.InitString, kInitStringLimit);
}

void SetPortActivityNotify(std::function<void()> notify) {
    gActivityNotify = std::move(notify);
    // Ports built later pick up the stored callback in BuildPort; the port already in use has to
    // be told here.
    if (gPort)
        gPort->SetActivityNotify(gActivityNotify);
}

bool ReopenCurrentPort() {
    std::unique_ptr<TAbstractPort>& port = CurrentPort();
    if (!port) // the device editor's quick configuration has the ports
        return false;
    // A null port counts as not open, so a failed attempt, which leaves a null port behind, is
    // tried again on the next call.
    if (port->PortType() != kPortNull && !port->LineLost())
        return true;
    return BuildPort(port, Settings().CurrentDevice, true);
}

std::string PortDevicePath(uint16_t port) {
    // CommDevicePath counts from 0, so ports 0 and 9 both ask for device 0.
    return port > kLastBiosPort ? "" : CommDevicePath(ComNumber(port) - 1);
}

// Works on the port as it stands: the device is not closed or reopened and no init string is sent.
// A change of the record's Port value therefore needs OpenDevicePort instead.
void ReconfigurePort(TAbstractPort& port, const TDevice& d) {
    port.SetLineParams(BaudCodeOfIndex(d.BaudIndex), ParityOfIndex(d.Parity),
                       DataBitsOfIndex(d.DataBits), StopBitsOfIndex(d.StopBits));
    ApplyFlowControl(port, d);
}

int FindDevice(const char* name) {
    if (IsToken(name, kDefaultToken))
        return FindNamedSlot(Settings().Config.DefaultDevice);
    if (IsToken(name, kCurrentToken))
        return FindNamedSlot(Settings().CurrentDevice.Name);
    return FindNamedSlot(name);
}

void SelectCurrentDevice(std::unique_ptr<TAbstractPort>& port, const char* name, bool sendInit) {
    // The slot is settled as a number before the working record is overwritten, so name may point
    // into that record.
    int slot = FindDevice(name);
    if (slot < 0)
        slot = FindDevice(Settings().Config.DefaultDevice);
    if (slot < 0)
        slot = 0;
    TSettingsBlock& s = Settings();
    if (&s.CurrentDevice != &s.Devices[slot])
        std::memcpy(&s.CurrentDevice, &s.Devices[slot], sizeof(TDevice));
    // The port is built from the working copy, so a later edit of the slot has no effect on it
    // until the device is selected again.
    OpenDevicePort(port, s.CurrentDevice, sendInit);
}

int32_t FaxBaudOfDevice() {
    return FaxBaudOfIndex(Settings().CurrentDevice.FaxBaudIndex);
}

int NamedDeviceCount() {
    int n = 0;
    for (const TDevice& d : Settings().Devices)
        n += d.Name[0] != 0;
    return n;
}
