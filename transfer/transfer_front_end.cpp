/*
 * Turns a protocol number into a configured engine and passes it to the host that steps it.
 * CreateProtocol copies the settings into the engine; the start functions add paths, callbacks and
 * a status window, and Hand gives the finished object away. While the transfer runs, the engine
 * calls back into AcceptIncomingFile, which settles the local name, and OnTransferEvent, which
 * writes the log, plays sounds and updates counters. The host, the window factory and the upload
 * hook are plain globals read when a transfer starts, so they have to be installed before that.
 */
#include "transfer/transfer_front_end.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/activity_log.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "app/transfer_status.h"
#include "app/utility.h"
#include "platform/sys/host_files.h"
#include "transfer/ascii.h"
#include "transfer/bplus.h"
#include "transfer/kermit.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/zmodem.h"

namespace fs = std::filesystem;

namespace {

// Not owned here. While it is null, engines are built without a port and Hand deletes them instead
// of starting them.
TTransferHost* gHost = nullptr;
TStatusWindowFactory gStatusFactory = nullptr;
TConfirmUploadCallback gConfirmUpload = nullptr;

// Indexed by protocol number, so the order has to match the kProto constants.
constexpr const char* kShortNames[kProtocolCount] = {
    "Ascii",  "Xmodem",  "XmodemCRC", "Xmodem1K", "Xmodem1KG",
    "Ymodem", "YmodemG", "Zmodem",    "Kermit",   "BPlus",
};

// Sounds of the transfer events.
enum : int {
    kSoundDownloadFailure = 2,
    kSoundDownloadSuccess = 3,
    kSoundUploadFailure = 20,
    kSoundUploadSuccess = 21
};

uint16_t Options() {
    const TZevlinConfig& c = Settings().Config;
    uint16_t options = 0;
    if (c.BatchSystemDate)
        options |= kOptionSystemDate;
    if (c.ViewGifs)
        options |= kOptionViewPictures;
    return options;
}

void ApplyAsciiSettings(TAscii& a, bool sending) {
    const TZevlinConfig& c = Settings().Config;
    // Seconds to timer ticks, about 18 to the second: 20 becomes 360, while 4000 gives 72000 and
    // is held at 65535. The product is 64-bit so that a large setting cannot overflow before the
    // clamp; 0 becomes 1.
    int64_t ticks = int64_t(c.AsciiDownloadTimeout) * 18;
    a.timeout = uint16_t(ticks < 1 ? 1 : ticks > 65535 ? 65535 : ticks);
    a.strip8thBit = c.AsciiStrip8thBit ? 1 : 0;
    a.lfHandling = int16_t(sending ? c.AsciiUploadLf : c.AsciiDownloadLf);
    a.crHandling = int16_t(sending ? c.AsciiUploadCr : c.AsciiDownloadCr);
    a.useTranslation = int16_t(sending ? c.AsciiUploadXlate : c.AsciiDownloadXlate);
    a.displayText = int16_t(sending ? c.AsciiUploadDisplay : c.AsciiDownloadDisplay);
    // A receiving engine keeps its own defaults for these three.
    if (sending) {
        a.expandBlanks = c.AsciiExpandBlanks ? 1 : 0;
        a.expandTabs = c.AsciiExpandTabs ? 1 : 0;
        a.waitForPace = c.AsciiUsePaceChar ? 1 : 0;
    }
    // Clamped before the narrowing cast: -5 becomes 0 and 70000 becomes 1000, where a bare cast
    // would wrap both to unrelated delays.
    auto delay = [](int32_t v) { return uint16_t(v < 0 ? 0 : v > 1000 ? 1000 : v); };
    a.charDelay = delay(c.AsciiCharDelay);
    a.lineDelay = delay(c.AsciiLineDelay);
    a.paceChar = uint8_t(c.AsciiPaceChar);
    a.eolChar = uint8_t(c.AsciiEolChar);
}

TKermit* MakeKermit(TAbstractPort* port, uint16_t options) {
    const TZevlinConfig& c = Settings().Config;
    auto* k = new TKermit(port, options);
    // The lower bound matters as much as the upper one: a negative setting cast to uint16_t would
    // turn into a huge length.
    k->SetLongPacketLength(uint16_t(std::clamp<int32_t>(+c.KermitMaxPacket, 0, kKermitMaxData)));
    // The settings allow up to 31 slots; the protocol has 27.
    k->SetWindowSize(uint16_t(std::clamp<int32_t>(+c.KermitWindows, 0, kKermitMaxWindow)));
    k->SetPadding(uint8_t(c.KermitPadChar), uint8_t(c.KermitPadCount));
    // The engine's current parameters are read, changed and set back whole, so fields not named
    // here keep their values.
    TKermitParameters p = k->Parameters();
    p.eol = uint8_t(c.KermitTerminator);
    p.qctl = uint8_t(c.KermitControlPrefix);
    p.rept = uint8_t(c.KermitRepeatPrefix);
    p.qbin = uint8_t(c.KermitHibitPrefix);
    k->SetParameters(p);
    // The two-byte sum wins when both check settings are on; with neither, the one-byte sum is
    // used.
    k->SetCheckType(c.KermitCheck2 ? kCheckSum2 : c.KermitCheckCrc ? kCheckKermit : kCheckSum);
    return k;
}

bool IsAllowed(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The test for 0 is needed because strchr also finds the terminating null of the set. Blank
    // and '/' are missing from the set on purpose of the callers: CleanIncomingName gives the
    // blank its own replacement.
    return c != 0 && std::strchr("'{}@!#$%&()*.?^_`:\\-", c) != nullptr;
}

// Gives up ownership of p in every case: the host takes it, even when it refuses, and without a
// host it is deleted here. Callers must not touch p afterwards.
TStartResult Hand(TAbstractProtocol* p, int16_t direction) {
    if (!gHost) {
        delete p;
        return kStartRefused;
    }
    return gHost->StartProtocol(p, direction) ? kStartRunning : kStartRefused;
}

} // namespace

const char* ProtocolShortName(int16_t number) {
    return number >= 0 && number < kProtocolCount ? kShortNames[number] : "";
}

bool ProtocolAvailable(int protocol) {
    return protocol >= kProtoAscii && protocol <= kProtoBPlus;
}

std::string DownloadFolder() {
    std::string dir = Settings().Config.DownloadDir;
    if (dir.empty())
        return StartDir();
    if (dir.front() != '/')
        dir = hostfs::JoinPath(StartDir(), dir);
    if (!hostfs::DirectoryExists(dir))
        hostfs::MakeDirectory(dir); // made on first use, as the settings name it
    return dir;
}

// Unlike DownloadFolder, this does not create a missing folder.
std::string UploadFolder() {
    std::string dir = Settings().Config.UploadDir;
    if (dir.empty())
        return StartDir();
    return dir.front() == '/' ? dir : hostfs::JoinPath(StartDir(), dir);
}

void SetUploadConfirmHook(TConfirmUploadCallback confirm) {
    // CreateProtocol copies the hook into each B+ engine it builds, so a later change affects the
    // engines built after it.
    gConfirmUpload = confirm;
}

void SetTransferHost(TTransferHost* host) {
    gHost = host;
}

TTransferHost* TransferHost() {
    return gHost;
}

void SetStatusWindowFactory(TStatusWindowFactory factory) {
    gStatusFactory = factory;
}

// The caller owns the result. Ascii, Zmodem, Kermit and B+ return from inside the switch; the
// cases that break share the Xmodem step at the end.
TAbstractProtocol* CreateProtocol(TAbstractPort* port, int16_t number, bool sending) {
    uint16_t options = Options();
    TAbstractProtocol* p = nullptr;
    switch (number) {
    case kProtoAscii: {
        auto* a = new TAscii(port, uint16_t(options & ~kOptionViewPictures));
        ApplyAsciiSettings(*a, sending);
        return a;
    }
    case kProtoXmodem: {
        auto* x = new TXmodem(port, false, false, options);
        x->SetProtocolNumber(kProtoXmodem);
        // Plain Xmodem asks for checksum blocks; a sender follows what the receiver asks.
        x->SetCheckType(kCheckSum);
        p = x;
        break;
    }
    case kProtoXmodemCrc:
        p = new TXmodem(port, false, false, options);
        // The TXmodem constructor numbers every 128-byte engine 1, so the CRC variant has to be
        // given its own number here.
        static_cast<TXmodem*>(p)->SetProtocolNumber(kProtoXmodemCrc);
        break;
    case kProtoXmodem1K:
        p = new TXmodem(port, true, false, options);
        break;
    case kProtoXmodem1KG:
        p = new TXmodem(port, true, true, options);
        break;
    case kProtoYmodem:
        p = new TYmodem(port, true, false, options);
        break;
    case kProtoYmodemG:
        p = new TYmodem(port, true, true, options);
        break;
    case kProtoZmodem: {
        if (Settings().Config.ZmodemCrc32)
            options |= kOptionZmodemCrc32;
        auto* z = new TRecoverZmodem(port, options);
        z->SetFileManagement(true, false, 1);
        return z;
    }
    case kProtoKermit:
        return MakeKermit(port, options);
    case kProtoBPlus: {
        auto* b = new TBPlus(port, options);
        b->SetResumeAllowed(true);
        b->SetUploadConfirm(gConfirmUpload);
        b->SetUploadDirectory(UploadFolder());
        return b;
    }
    default:
        return nullptr;
    }
    // The cast holds because just the Xmodem and Ymodem cases get here; a new case that breaks
    // must also build a TXmodem. The wait is in ticks: 182 is ten seconds at 18.2 ticks per
    // second.
    static_cast<TXmodem*>(p)->SetAnswerWait(182);
    return p;
}

TStartResult StartDownload(int16_t number, std::string_view name) {
    if (number < 0 || number >= kProtocolCount)
        return kStartBadNumber;
    if (!ProtocolAvailable(number))
        return kStartNotBuilt;
    TAbstractProtocol* p = CreateProtocol(gHost ? gHost->Port() : nullptr, number, false);
    if (!p)
        return kStartNotBuilt;
    // A name that is not a full path is one inside the download folder.
    std::string folder = DownloadFolder();
    // With the folder /home/u/dl, "a.bin" becomes /home/u/dl/a.bin, "/tmp/a.bin" stays as it is,
    // and an empty name gives the folder itself.
    std::string place = !name.empty() && name.front() == '/' ? std::string(name)
                        : name.empty()                       ? folder
                                                             : hostfs::JoinPath(folder, name);
    if (number >= kProtoYmodem && number <= kProtoKermit)
        p->SetDownloadDirectory(place);
    else if (number <= kProtoXmodem1KG && !p->SetReceiveFileName(place)) {
        // The host has not taken the engine yet, so it is still ours to delete.
        delete p;
        SetStatusCode(kStatusPathNotFound);
        return kStartRefused;
    }
    p->SetAcceptFileCallback(AcceptIncomingFile);
    p->SetEventCallback(OnTransferEvent);
    p->SetReceiveMode(2);
    if (gStatusFactory)
        p->SetStatusWindow(gStatusFactory(*p, kStatusDownload));
    p->SetPictureParent(gHost ? gHost->PictureParent() : nullptr);
    return Hand(p, kDirectionReceive);
}

TStartResult StartUpload(int16_t number, std::vector<std::string> sendList) {
    if (number < 0 || number >= kProtocolCount)
        return kStartBadNumber;
    if (!ProtocolAvailable(number))
        return kStartNotBuilt;
    TAbstractProtocol* p = CreateProtocol(gHost ? gHost->Port() : nullptr, number, true);
    if (!p)
        return kStartNotBuilt;
    if (gStatusFactory)
        p->SetStatusWindow(gStatusFactory(*p, kStatusUpload));
    p->SetSendList(std::move(sendList));
    p->SetEventCallback(OnTransferEvent);
    // The engine draws its files one by one through this callback; TXmodem::BeginSend asks for the
    // first.
    p->SetNextFileCallback(NextListedFile);
    return Hand(p, kDirectionSend);
}

// B+ is created and handed over as a receiver, yet the same engine can also serve a host that asks
// for a file, through the confirm hook and upload folder set in CreateProtocol.
TStartResult StartBPlusTransfer(bool hostStarted) {
    TAbstractProtocol* p = CreateProtocol(gHost ? gHost->Port() : nullptr, kProtoBPlus, false);
    if (!p)
        return kStartNotBuilt;
    if (hostStarted)
        p->SetOption(kOptionHostStarted);
    p->SetDownloadDirectory(DownloadFolder());
    p->SetAcceptFileCallback(AcceptIncomingFile);
    p->SetEventCallback(OnTransferEvent);
    if (gStatusFactory)
        p->SetStatusWindow(gStatusFactory(*p, kStatusBPlus));
    p->SetPictureParent(gHost ? gHost->PictureParent() : nullptr);
    return Hand(p, kDirectionReceive);
}

// Works in place on the last path component: "my file.tar.gz" becomes "my$file.tar.gz", then
// "my$file_tar.gz", as the last dot is kept for the extension.
std::string CleanIncomingName(std::string_view source) {
    // The last component first: a separator must not turn into part of a name.
    std::string name = CleanFileName(source);
    for (char& ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            ch = '$';
        else if (!IsAllowed(c))
            ch = '_';
    }
    // Done before the search for the last dot, so that ".profile" becomes "_profile" and its
    // leading dot cannot pass as an extension dot.
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    size_t last = name.rfind('.');
    for (size_t i = 0; i < name.size() && last != std::string::npos; ++i)
        if (name[i] == '.' && i != last)
            name[i] = '_';
    return CleanFileName(name);
}

// Returns 0 to refuse the file, and the Xmodem receiver then aborts the transfer. The engine opens
// the name left in the protocol, so each accepted path must be stored there first.
int16_t AcceptIncomingFile(TAbstractProtocol& protocol) {
    // The folder is the protocol's own (the download folder or the user's choice); only the
    // name part can come from the remote.
    std::string dir = hostfs::DirectoryPart(protocol.FileName());
    std::string path = dir + CleanIncomingName(hostfs::FileNamePart(protocol.FileName()));
    if (path.size() >= kProtoPathSize)
        return 0;
    protocol.SetFileName(path);
    int16_t number = protocol.ProtocolNumber();
    // These two leave before the existing-file policy: a file already there is no reason to refuse
    // or rename here, since it may be one to resume.
    if (number == kProtoZmodem || number == kProtoBPlus)
        return 1;
    std::error_code ec;
    const TZevlinConfig& c = Settings().Config;
    int16_t answer = 1;
    // With an error code passed, a failed check does not throw; it counts as "does not exist".
    if (fs::exists(path, ec)) {
        if (c.AutoIncrement) {
            std::string unique = MakeUniqueFileName(path);
            // The new name is checked again, as it may still be taken or have grown past the path
            // limit.
            if (fs::exists(unique, ec) || unique.size() >= kProtoPathSize)
                return 0;
            protocol.SetFileName(unique);
        } else {
            answer = c.OverwriteOld ? 1 : 0;
            if (answer)
                protocol.SetReceiveMode(2);
        }
    }
    // An absolute path no longer depends on the current directory. If it cannot be made or is too
    // long, the name set above stays.
    fs::path full = fs::absolute(protocol.FileName(), ec);
    if (!ec && full.string().size() < kProtoPathSize)
        protocol.SetFileName(full.lexically_normal().string());
    return answer;
}

// 18.2 ticks per second are kept in integers as 91/5, and one tick is added to the time. 18200
// bytes in 181 ticks give 18200 * 91 / 910 = 1820.
int64_t TransferCps(int64_t bytes, int32_t elapsedTicks) {
    if (elapsedTicks <= 0)
        return 0;
    return bytes * 91 / (int64_t(elapsedTicks) * 5 + 5);
}

// A percentage that reckons ten line bits per character: 5760 characters per second at 57600 give
// 100. An unknown speed of -1 gives 0.
int64_t TransferEfficiency(int64_t cps, int32_t connectSpeed) {
    if (connectSpeed <= 0)
        return 0;
    return cps * 1000 / connectSpeed;
}

void OnTransferEvent(TAbstractProtocol& protocol, int16_t event) {
    switch (event) {
    case kEventReceiveStart:
    case kEventSendStart:
        Log().LogEvent(kLogFile, protocol.GetFileName());
        break;
    case kEventReceived:
    case kEventSent: {
        int64_t cps = TransferCps(protocol.BytesTransferred(), protocol.ElapsedTicks());
        Log().LogEvent(kLogCps, cps);
        Log().LogEvent(kLogEfficiency, TransferEfficiency(cps, gHost ? gHost->ConnectSpeed() : -1));
        // The first argument counts uploads, the second downloads.
        if (gHost)
            gHost->AddTransferCounts(event == kEventSent ? 1 : 0, event == kEventReceived ? 1 : 0);
        PlaySoundEvent(event == kEventReceived ? kSoundDownloadSuccess : kSoundUploadSuccess,
                       SND_ASYNC);
        break;
    }
    // The Xmodem receiver closes its file before it raises this event, so the discard works on a
    // closed file.
    case kEventReceiveFailed:
        Log().LogEvent(kLogDownloadFailed);
        // Only what this transfer wrote goes; a file that was there before stays.
        if (!Settings().Config.SavePartials)
            protocol.DiscardPartialFile();
        PlaySoundEvent(kSoundDownloadFailure, SND_ASYNC);
        break;
    case kEventSendFailed:
        Log().LogEvent(kLogUploadFailed);
        PlaySoundEvent(kSoundUploadFailure, SND_ASYNC);
        break;
    // A skipped file is logged but neither counted nor given a sound.
    case kEventReceiveSkipped:
    case kEventSendSkipped:
        Log().LogEvent(kLogSkipped, protocol.GetFileName());
        break;
    default:
        break;
    }
}
