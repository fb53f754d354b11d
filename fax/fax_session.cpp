#include "fax/fax_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace fax {
namespace {

constexpr int32_t kSpeeds[kSpeedCount] = {2400, 4800, 7200, 9600, 12000, 14400};
constexpr const char* kSpeedTexts[kSpeedCount] = {"2400", "4800", "7200", "9600", "12000", "14400"};
// (normal, fine) by st code.
constexpr int kScanMs[8][2] = {{0, 0},   {5, 5},   {10, 5},  {10, 10},
                               {20, 10}, {20, 20}, {40, 20}, {40, 40}};

TFaxWaitHook& WaitHook() {
    static TFaxWaitHook hook;
    return hook;
}

std::unique_ptr<TFaxStatusView>& StatusCell() {
    static std::unique_ptr<TFaxStatusView> view;
    return view;
}

// Waits while the port's transmit queue does not satisfy done; fails once the queue has
// not moved for kQueueWaitSeconds.
template <class Done> bool WaitForQueue(TAbstractPort& port, Done done) {
    TTickTimer stalled;
    stalled.StartSeconds(kQueueWaitSeconds);
    uint16_t last = port.OutCount();
    for (;;) {
        port.RefreshStatus();
        if (done())
            return true;
        uint16_t now = port.OutCount();
        if (now != last) {
            last = now;
            stalled.StartSeconds(kQueueWaitSeconds);
        } else if (stalled.Expired()) {
            return false;
        }
        FaxWait(port);
    }
}

} // namespace

int32_t SpeedOfIndex(int index) {
    return kSpeeds[std::clamp(index, 0, kSpeedCount - 1)];
}

const char* SpeedText(int index) {
    return kSpeedTexts[std::clamp(index, 0, kSpeedCount - 1)];
}

int SpeedIndexOfRate(int32_t bitRate) {
    for (int i = 0; i < kSpeedCount; ++i)
        if (kSpeeds[i] == bitRate)
            return i;
    return 3;
}

int MinimumScanMs(int scanCode, bool fine) {
    return kScanMs[std::clamp(scanCode, 0, 7)][fine ? 1 : 0];
}

void SetFaxWaitHook(TFaxWaitHook hook) {
    WaitHook() = std::move(hook);
}

void FaxWait(TAbstractPort& port) {
    port.Poll();
    if (WaitHook())
        WaitHook()();
}

TFaxStatusView* CurrentFaxStatus() {
    return StatusCell().get();
}

// --- Lines ------------------------------------------------------------------------------

void TFaxLineReader::Start(size_t size, int seconds) {
    line_.clear();
    size_ = std::max<size_t>(size, 1);
    crSeen_ = false;
    timer_.StartSeconds(seconds);
}

TFaxLineReader::TResult TFaxLineReader::Poll() {
    uint8_t byte;
    while (port_.GetByte(&byte)) {
        if (byte == '\n') {
            if (!line_.empty())
                return kLine;
            continue;
        }
        if (byte == '\r') {
            if (!line_.empty())
                crSeen_ = true;
            continue;
        }
        if (byte == 0x11 || byte == 0x13)
            continue;
        if (crSeen_)
            return kLine;
        line_.push_back(char(byte));
        if (line_.size() >= size_)
            return kLine;
    }
    return timer_.Expired() ? kTimedOut : kPending;
}

bool ReadPortLine(TAbstractPort& port, std::string& line, size_t size, int seconds) {
    TFaxLineReader reader(port);
    reader.Start(size, seconds);
    TFaxLineReader::TResult r;
    while ((r = reader.Poll()) == TFaxLineReader::kPending)
        FaxWait(port);
    line = r == TFaxLineReader::kLine ? reader.Line() : std::string();
    return r == TFaxLineReader::kLine;
}

bool SendPortByte(TAbstractPort& port, uint8_t byte) {
    if (!WaitForQueue(port, [&] { return port.CanWrite(); }))
        return false;
    return port.PutByte(byte);
}

bool SendPortString(TAbstractPort& port, std::string_view text) {
    for (char c : text)
        if (!SendPortByte(port, uint8_t(c)))
            return false;
    return true;
}

// --- The engine -------------------------------------------------------------------------

TAbstractFax::TAbstractFax(TAbstractPort& port, int32_t maxSpeed, bool fine,
                           std::string_view localId, bool softwareFlow)
    : port_(port), localId_(localId.substr(0, kRemoteIdLength)), fine_(fine),
      speedIndex_(SpeedIndexOfRate(maxSpeed)), softwareFlow_(softwareFlow) {
    if (softwareFlow_)
        port_.DisableXonXoff();
}

TAbstractFax::~TAbstractFax() {
    SendCommand("ATH0\r", TModemResult::kOk, 10);
    SendCommand("AT+FCLASS=0\r", TModemResult::kOk, 10);
    StatusCell().reset();
    if (softwareFlow_)
        port_.EnableXonXoff(6963, 1228);
}

void TAbstractFax::SetStatusDialog(std::unique_ptr<TFaxStatusView> view) {
    StatusCell() = std::move(view);
}

void TAbstractFax::SetDestination(std::string_view name, std::string_view number) {
    destName_ = name;
    destNumber_ = number;
}

void TAbstractFax::ShowStatus(uint16_t id) {
    if (TFaxStatusView* v = CurrentFaxStatus())
        v->ShowStatus(id);
}

void TAbstractFax::ShowRemoteId() {
    if (TFaxStatusView* v = CurrentFaxStatus())
        v->ShowRemoteId(remoteId_);
}

void TAbstractFax::ShowSpeed() {
    if (TFaxStatusView* v = CurrentFaxStatus())
        v->ShowSpeed(SpeedText(speedIndex_));
}

bool TAbstractFax::CheckCancel() {
    TFaxStatusView* v = CurrentFaxStatus();
    cancel_ = v && v->CancelRequested();
    return cancel_;
}

bool TAbstractFax::ReadLine(std::string& line, int seconds) {
    TFaxLineReader reader(port_);
    reader.Start(255, seconds);
    TFaxLineReader::TResult r;
    while ((r = reader.Poll()) == TFaxLineReader::kPending) {
        FaxWait(port_);
        CheckCancel();
    }
    line = r == TFaxLineReader::kLine ? reader.Line() : std::string();
    return r == TFaxLineReader::kLine;
}

bool TAbstractFax::WaitResponse(TModemResult expected, int seconds) {
    static constexpr const char* kTexts[] = {"OK", "CONNECT", "NO CARRIER", "ERROR"};
    std::string line;
    if (!ReadLine(line, seconds))
        return false;
    for (char& c : line)
        c = char(std::toupper(uint8_t(c)));
    return line == kTexts[int(expected)];
}

bool TAbstractFax::SendCommand(std::string_view command, TModemResult expected, int seconds) {
    for (int tries = 0; tries < 3; ++tries)
        if (SendString(command) && WaitResponse(expected, seconds))
            return true;
    return false;
}

bool TAbstractFax::ResetModem() {
    SendCommand("ATE0V1Q0\r", TModemResult::kOk, 3);
    return true;
}

void TAbstractFax::Delay(int32_t ticks) {
    TTickTimer timer(ticks);
    while (!timer.Expired())
        FaxWait(port_);
}

bool TAbstractFax::WriteData(const uint8_t* data, size_t size) {
    const size_t piece = std::max<size_t>(1, std::min<size_t>(port_.OutQueueSize(), 0x7FFF));
    while (size > 0) {
        size_t n = std::min(size, piece);
        if (!WaitForQueue(port_, [&] { return port_.OutFree() >= n; }))
            return false;
        if (port_.WriteBlock(data, int16_t(n)) != int(n))
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool TAbstractFax::GetByteBefore(const TTickTimer& timer, uint8_t& byte) {
    for (;;) {
        if (port_.GetByte(&byte))
            return true;
        if (timer.Expired())
            return false;
        FaxWait(port_);
    }
}

bool TAbstractFax::SetDataFlow(bool entering) {
    if (entering) {
        if (softwareFlow_)
            port_.EnableXonXoff(uint16_t(std::max(port_.InQueueSize() - 100, 0)), 100);
        return true;
    }
    bool drained = WaitForQueue(port_, [&] { return port_.OutCount() == 0; });
    if (softwareFlow_)
        port_.DisableXonXoff();
    return drained;
}

int TAbstractFax::PageLineSeconds() const {
    const int64_t need =
        (int64_t(pageBytes_) * 8 + SpeedOfIndex(speedIndex_) - 1) / SpeedOfIndex(speedIndex_);
    return int(std::clamp<int64_t>(need - pageTimer_.ElapsedSeconds(), 0, 3600));
}

int TAbstractFax::SendPageData(TRasterFaxReader& file) {
    ShowStatus(kStrSendingPage);
    SetDataFlow(true);
    pageTimer_.Start(0);
    pageBytes_ = 0;
    const size_t minBytes =
        size_t(MinimumScanMs(scanTime_, fine_)) * size_t(SpeedOfIndex(speedIndex_)) / 8000;
    std::vector<uint8_t> block;
    for (;;) {
        TRasterRecord record = file.Next();
        if (record == TRasterRecord::kDamaged)
            return kPageError;
        if (record != TRasterRecord::kLine) {
            if (!WriteData(kRtcWithEnd, sizeof kRtcWithEnd))
                return kPageError;
            pageBytes_ += sizeof kRtcWithEnd;
            return record == TRasterRecord::kEndOfFile ? kPageLast : kPageMore;
        }
        std::span<const uint8_t> line = file.Line();
        // T.4 fill goes after the line's data, before the next EOL.
        const size_t padded = std::max(line.size(), minBytes) + 1;
        block.clear();
        for (size_t i = 0; i < padded; ++i) {
            uint8_t b = i < line.size() ? line[i] : 0;
            block.push_back(b);
            if (b == kDle)
                block.push_back(kDle);
        }
        if (!WriteData(block.data(), block.size()))
            return kPageError;
        pageBytes_ += block.size();
        FaxWait(port_);
    }
}

bool TAbstractFax::ReceivePageData(std::vector<uint8_t>& page) {
    page.clear();
    TTickTimer silence;
    silence.StartSeconds(3);
    bool afterDle = false;
    uint8_t b;
    // Byte by byte: what follows the page's end is the modem's next answer.
    while (GetByteBefore(silence, b)) {
        silence.StartSeconds(3);
        if (afterDle) {
            afterDle = false;
            if (b == kEtx)
                return true;
            if (b == kDle)
                page.push_back(kDle);
        } else if (b == kDle) {
            afterDle = true;
        } else {
            page.push_back(b);
        }
        if (int64_t(page.size()) >= kMaxReceivedFaxBytes) {
            writeFailed_ = true;
            return false;
        }
    }
    return false;
}

int TAbstractFax::SendFaxFile(const std::string& path) {
    if (TFaxStatusView* v = CurrentFaxStatus())
        v->ShowDestination(destNumber_, destName_);
    TRasterFaxReader file;
    if (!file.Open(path))
        return 1;
    ShowStatus(kStrNegotiating);
    if (!BeginSend())
        return 1;
    if (CheckCancel()) {
        AbortSend();
        ShowStatus(kStrFaxFailed);
        return 1;
    }
    page_ = 1;
    int r;
    for (;;) {
        if (TFaxStatusView* v = CurrentFaxStatus())
            v->ShowPage(page_);
        r = SendPage(file);
        if (r == kPageMore) {
            if (CheckCancel()) {
                AbortSend();
                r = kPageError;
                break;
            }
            if (EndPageMore()) {
                ++page_;
                continue;
            }
            r = kPageError;
            break;
        }
        if (r == kPageLast || r == kPageError) {
            if (!SetDataFlow(false))
                r = kPageError;
            break;
        }
    }
    if (r == kPageLast && EndPageLast()) {
        ShowStatus(kStrFaxCompleted);
        return 0;
    }
    ShowStatus(kStrFaxFailed);
    return 1;
}

bool TAbstractFax::ReceiveFaxFile(const std::string& path) {
    ShowStatus(kStrNegotiating);
    if (!BeginReceive()) {
        std::remove(path.c_str());
        return false;
    }
    page_ = 1;
    TReceivedFaxWriter writer(path);
    std::vector<uint8_t> data;
    bool finished = false;
    while (!finished && !CheckCancel()) {
        if (TFaxStatusView* v = CurrentFaxStatus())
            v->ShowPage(page_);
        ShowStatus(kStrReceivingPage);
        writer.BeginPage();
        bool whole = ReceivePage(data);
        if (!writer.Append(data))
            writeFailed_ = true;
        if (writeFailed_) {
            writer.EndPage(false);
            break;
        }
        if (!whole) {
            writer.EndPage(false);
            break;
        }
        ++page_;
        ShowStatus(kStrEndOfPage);
        int r = PostPageStatus();
        if (r == 1 || r == 3)
            finished = true;
        writer.EndPage(true);
    }
    bool ended = !writeFailed_ && EndReceive();
    bool kept = !writeFailed_ && writer.Finish(Now(), remoteId_, resolution_);
    if (!kept) {
        std::remove(path.c_str());
        ShowStatus(kStrFaxFailed);
        return false;
    }
    ShowStatus(ended && writer.PageCount() > 0 ? kStrFaxCompleted : kStrFaxFailed);
    return writer.PageCount() > 0;
}

} // namespace fax
