// The transfer front end: turns a request to download or upload with a protocol into a
// running transfer. It builds the protocol with the options of the settings, attaches the
// callbacks that make a transfer part of the session (name cleaning and the existing-file
// policy, log lines, sounds, phonebook counters, removal of failed partial files), gives
// it a status window and hands it to the host (the terminal's main window), which starts
// and steps it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/abstract_protocol.h"
#include "transfer/bplus.h"

// Protocol numbers, also stored in phonebook entries and used by scripts.
enum : int16_t {
    kProtoAscii = 0,
    kProtoXmodem = 1,
    kProtoXmodemCrc = 2,
    kProtoXmodem1K = 3,
    kProtoXmodem1KG = 4,
    kProtoYmodem = 5,
    kProtoYmodemG = 6,
    kProtoZmodem = 7,
    kProtoKermit = 8,
    kProtoBPlus = 9,
    kProtocolCount = 10,
};

// Directions of the status window.
enum : int16_t { kStatusUpload = 0, kStatusDownload = 1, kStatusBPlus = 2 };

// The short names of the protocols ("Ascii", "Xmodem", "XmodemCRC" ...), by number.
const char* ProtocolShortName(int16_t number);
// Whether a protocol number has an engine in this build (the chooser offers only these).
bool ProtocolAvailable(int protocol);
// The download folder of the settings, relative to the start directory when relative;
// made when it does not exist yet (the file choosers start in it).
std::string DownloadFolder();
// The upload folder of the settings, relative to the start directory when relative.
std::string UploadFolder();

// What the session gives the front end.
class TTransferHost {
public:
    virtual ~TTransferHost() = default;
    // The program's current port.
    virtual TAbstractPort* Port() = 0;
    // Takes the protocol (and its ownership), prepares the line and starts it; refuses and
    // deletes it when a transfer already runs. True when it runs.
    virtual bool StartProtocol(TAbstractProtocol* protocol, int16_t direction) = 0;
    // The window that parents picture views (null: none).
    virtual void* PictureParent() { return nullptr; }
    // The connect speed in bits per second, -1 when no connection reported one.
    virtual int32_t ConnectSpeed() { return -1; }
    // Adds to the current phonebook entry's counters.
    virtual void AddTransferCounts(uint16_t, uint16_t) {}
};
void SetTransferHost(TTransferHost* host);
TTransferHost* TransferHost();

// Makes the status window of a transfer (direction kStatusUpload ...); installed by the
// window part of the transfer subsystem. Without one a transfer has no window.
using TStatusWindowFactory = TProtocolStatusView* (*)(TAbstractProtocol& protocol,
                                                      int16_t direction);
void SetStatusWindowFactory(TStatusWindowFactory factory);
// Asks the user to confirm, or change, the file a B+ host wants us to send; installed by
// the window part. Without one such a request is declined.
void SetUploadConfirmHook(TConfirmUploadCallback confirm);

// Results of the start operations.
enum TStartResult : int16_t {
    kStartRunning = 0,
    kStartRefused = 1,  // the host refused it (a transfer runs) or the start failed
    kStartNotBuilt = 2, // no engine for the protocol in this build
    kStartBadNumber = 3,
};

// Builds the protocol of a number with the options of the settings; null for a number
// above 9 or a protocol without an engine.
TAbstractProtocol* CreateProtocol(TAbstractPort* port, int16_t number, bool sending);
// Numbers 5 to 8 take name as the download folder, 0 to 4 as the file to receive; a
// relative or bare name, or an empty one, is taken inside the download folder.
TStartResult StartDownload(int16_t number, std::string_view name);
TStartResult StartUpload(int16_t number, std::vector<std::string> sendList);
TStartResult StartBPlusTransfer(bool hostStarted);

// The callbacks the front end installs.
int16_t AcceptIncomingFile(TAbstractProtocol& protocol);
void OnTransferEvent(TAbstractProtocol& protocol, int16_t event);
// A name a sender supplied made fit for a file here: blanks become '$', characters outside
// the allowed set '_', a leading '.' and every '.' but the last '_', then the host's
// cleaning (last component only, no control characters, never "." or "..").
std::string CleanIncomingName(std::string_view source);
// Characters per second and the efficiency of the log lines.
int64_t TransferCps(int64_t bytes, int32_t elapsedTicks);
int64_t TransferEfficiency(int64_t cps, int32_t connectSpeed);
