// The program's one live port and the device in use: the port built from a device record
// (a COM port, a BIOS INT 14h port, or the null port when opening fails), the working
// copy of the current device, and device lookup by name with the tokens "-Default-" and
// "-Current-".
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/res_strings.h"
#include "app/settings.h"
#include "ports/abstract_port.h"

class TWindow;

inline constexpr int kDeviceQueueSize = 8192;
inline constexpr uint16_t kDeviceXoffLevel = 6963;
inline constexpr uint16_t kDeviceXonLimit = 1228;
inline constexpr int kInitStringLimit = 540;
inline constexpr uint16_t kLastComPort = 8;   // Port 0-8: COM1-COM9 through the driver
inline constexpr uint16_t kLastBiosPort = 12; // Port 9-12: COM1-COM4 through the BIOS

// Line settings of a device as the port takes them. Indices outside the tables take the
// device defaults (2400 baud, no parity, 8 data bits, one stop bit, fax 9600), so a damaged
// record never indexes past a table.
uint16_t BaudCodeOfIndex(uint16_t baudIndex);
uint8_t ParityOfIndex(uint16_t parity);
uint8_t DataBitsOfIndex(uint16_t dataBits);
uint8_t StopBitsOfIndex(uint16_t stopBits);
int32_t FaxBaudOfIndex(uint16_t faxBaudIndex);

// The program-wide port (empty only while the device editor's quick configuration runs).
// The terminal window takes it over once it exists.
std::unique_ptr<TAbstractPort>& CurrentPort();
// Why the port in use is the null port, or that its line was lost ("" while the device's
// port is open and its line is there). Worded for the user from strings 9310-9329: no such
// device, no permission (naming the device's group), in use by another program, not a
// serial line, no hardware behind it, line lost.
const std::string& PortOpenProblem();
// A failed open in the user's words (strings 9310-9317); "" for none.
std::string DescribePortFailure(const TCommOpenFailure& failure);
// The activity callback that every port built by OpenDevicePort gets (SetActivityNotify),
// so it follows the port through device changes; nullptr for none.
void SetPortActivityNotify(std::function<void()> notify);
// Reopens the current device's port when its line was lost or it could not be opened (the
// null port stands in), if its device is there now: quietly (no beep, no init string),
// with the device's line settings and flow control. An open port with its line is left
// alone. True when the port is open with its line afterwards; else PortOpenProblem says
// why. Meant to be called about once a second and on the user's command.
bool ReopenCurrentPort();
// The host device that a device's Port value maps to (COM1-COM9, and COM1-COM4 through
// Int 14 share the mapping); "" for a port number out of range.
std::string PortDevicePath(uint16_t port);

// Sends a modem string in caret notation, waiting at most limit ticks; the terminal's
// modem-string sender installs itself here. Without one, init strings are not sent.
using TModemStringSender = void (*)(TAbstractPort& port, const char* text, int limit);
void SetModemStringSender(TModemStringSender sender);
// Told the name of the device the user chose, for the DEVICE statement of a recording.
using TDeviceRecordHook = void (*)(const std::string& deviceName);
void SetDeviceRecordHook(TDeviceRecordHook hook);
TDeviceRecordHook DeviceRecordHook();

// Replaces the port by one built for the device; the pointer always holds a usable port
// afterwards. With sendInit the device's InitString is sent when no carrier is present.
void OpenDevicePort(std::unique_ptr<TAbstractPort>& port, const TDevice& device, bool sendInit);
// Applies the device's line settings and flow control to the open port.
void ReconfigurePort(TAbstractPort& port, const TDevice& device);

// Slot 0-9 of the configured device of that name (ignoring case), or -1. "-Default-" and
// "-Current-" (in any case) stand for the default device and the working copy; the name
// they lead to is looked up as a plain name, so a token never leads to another token.
int FindDevice(const char* name);
// Makes the named device current (else the default device, else slot 0) and reopens the
// port.
void SelectCurrentDevice(std::unique_ptr<TAbstractPort>& port, const char* name, bool sendInit);
// The current device's fax rate.
int32_t FaxBaudOfDevice();
// Number of slots with a name.
int NamedDeviceCount();
