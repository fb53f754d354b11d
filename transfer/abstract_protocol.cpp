#include "transfer/abstract_protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/transfer_status.h"
#include "app/utility.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"
#include "transfer/block_check.h"

namespace fs = std::filesystem;

namespace {

TPictureFeedFactory gPictureFactory = nullptr;

void CopyField(char* dest, size_t size, std::string_view text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// '*' any run, '?' one character; case as given (host names).
bool MatchesMask(std::string_view name, std::string_view mask) {
    return hostfs::MatchesWildcard(name, mask, false);
}

// Unix bits per second of a DCB rate (a plain rate or a CBR_ code).
int32_t BaudOfRate(uint32_t rate) {
    if (rate < 0xFF10)
        return int32_t(rate);
    switch (rate) {
    case CBR_110:
        return 110;
    case CBR_300:
        return 300;
    case CBR_600:
        return 600;
    case CBR_1200:
        return 1200;
    case CBR_2400:
        return 2400;
    case CBR_4800:
        return 4800;
    case CBR_9600:
        return 9600;
    case 0xFF17:
        return 14400;
    case CBR_19200:
        return 19200;
    case CBR_38400:
        return 38400;
    case CBR_57600:
        return 57600;
    case CBR_115200:
        return 115200;
    case CBR_230400:
        return 230400;
    default:
        return 9600;
    }
}

} // namespace

void SetPictureFeedFactory(TPictureFeedFactory factory) {
    gPictureFactory = factory;
}

TAbstractProtocol::TKeepStatus::TKeepStatus() : kept_(StatusCode()) {}
TAbstractProtocol::TKeepStatus::~TKeepStatus() {
    SetStatusCode(kept_);
}

TAbstractProtocol::TAbstractProtocol(TAbstractPort* port, uint16_t options)
    : port_(port), options_(options), nextFile_(NextMaskedFile),
      onEvent_([](TAbstractProtocol&, int16_t) {}),
      acceptFile_([](TAbstractProtocol&) -> int16_t { return 1; }),
      sendFile_(std::make_unique<TSendFile>()), receiveFile_(std::make_unique<TReceiveFile>()) {
    SetStatusCode(kStatusOk);
    SetLineSpeed(port ? port->GetBaud() : 0);
}

TAbstractProtocol::~TAbstractProtocol() {
    if (statusWindow_)
        statusWindow_->Release();
    // A picture view lives on as an ordinary viewer; it only forgets the protocol.
    if (pictureFeed_)
        pictureFeed_->FinishPicture();
}

void TAbstractProtocol::SetStatusWindow(TProtocolStatusView* view) {
    if (statusWindow_)
        statusWindow_->Release();
    statusWindow_ = view;
}

void TAbstractProtocol::BeginSend() {
    firstSearch_ = 1;
    sendListIndex_ = 0;
    SetStatusCode(kStatusOk);
}

void TAbstractProtocol::BeginReceive() {
    SetStatusCode(kStatusOk);
}

int64_t TAbstractProtocol::EstimateSeconds(int64_t bytes) {
    if (bytes == 0)
        return 0;
    int64_t perBlock =
        int64_t(blockSize_) + blockOverhead_ + int64_t(blockTurnaround_) * lineCps_ / 1000;
    if (perBlock <= 0)
        return 0;
    int64_t cps = int64_t(blockSize_) * 100 / perBlock * lineCps_ / 100;
    return cps > 0 ? bytes / cps : 0;
}

int16_t TAbstractProtocol::FetchNextFileName(char* buffer) {
    return nextFile_(*this, buffer);
}

// --- Settings ---------------------------------------------------------------------------

void TAbstractProtocol::SetLineSpeed(int32_t baud) {
    lineCps_ = BaudOfRate(uint32_t(baud)) / 10;
}

void TAbstractProtocol::SetBlockOverhead(uint16_t overhead, uint16_t turnaroundMs) {
    blockOverhead_ = overhead;
    blockTurnaround_ = turnaroundMs;
}

void TAbstractProtocol::SetSendMask(std::string_view mask) {
    sendMask_ = std::string(mask.substr(0, kProtoPathSize - 1));
}

void TAbstractProtocol::SetDownloadDirectory(std::string_view directory) {
    downloadDir_ = std::string(directory);
}

bool TAbstractProtocol::SetReceiveFileName(std::string_view name) {
    std::string path =
        downloadDir_.empty() ? std::string(name) : hostfs::JoinPath(downloadDir_, name);
    if (path.size() >= kProtoPathSize)
        return false;
    CopyField(fileName_, sizeof fileName_, path);
    return true;
}

bool TAbstractProtocol::SetIncomingFileName(std::string_view remoteName) {
    std::string dir =
        downloadDir_.empty() ? std::string() : hostfs::WithTrailingSlash(downloadDir_);
    if (dir.size() + 2 > kProtoPathSize)
        return false;
    std::string name =
        ShortenKeepingExtension(CleanFileName(remoteName), kProtoPathSize - 1 - dir.size());
    SetFileName(dir + name);
    return true;
}

void TAbstractProtocol::SetFileName(std::string_view name) {
    CopyField(fileName_, sizeof fileName_, name);
}

std::string TAbstractProtocol::GetFileName() const {
    return hostfs::FileNamePart(fileName_);
}

// --- Counters ---------------------------------------------------------------------------

int64_t TAbstractProtocol::BytesTransferred() {
    int64_t q = port_ ? port_->OutCount() : 0;
    if (blockSize_ > q)
        return position_;
    int64_t payload = q - (q / blockSize_) * blockOverhead_;
    int64_t result = position_ - payload;
    return result > 0 ? result : 0;
}

int64_t TAbstractProtocol::BytesRemaining() {
    int64_t left = fileSize_ - BytesTransferred();
    return left > 0 ? left : 0;
}

int64_t TAbstractProtocol::Throughput() {
    int64_t ticks = transferTimer_.ElapsedTicks();
    return BytesTransferred() * 91 / (ticks * 5 + 5);
}

int TAbstractProtocol::PercentDone() const {
    if (fileSize_ <= 0 || position_ <= 0)
        return 0;
    int64_t percent = position_ >= fileSize_ ? 100 : position_ * 100 / fileSize_;
    return int(std::min<int64_t>(percent, 100));
}

void TAbstractProtocol::ResetCounters() {
    position_ = 0;
    elapsedTicks_ = 0;
    blockErrors_ = 0;
    blockNumber_ = 0;
    totalErrors_ = 0;
    if (progressDepth_ == 0) {
        fileSize_ = 0;
        bytesLeft_ = 0;
    }
}

void TAbstractProtocol::BeginProgress() {
    ReportProgress(progressDepth_ == 0, false);
    ++progressDepth_;
}

void TAbstractProtocol::EndProgress() {
    if (progressDepth_ == 0)
        return;
    --progressDepth_;
    ReportProgress(false, progressDepth_ == 0);
}

bool TAbstractProtocol::CheckUserAbort() {
    if (!statusWindow_ || !statusWindow_->IsCancelled())
        return false;
    SetStatusCode(kStatusUserAbort);
    AbortTransfer();
    return true;
}

void TAbstractProtocol::RefreshIfDue() {
    if (refreshNow_ || progressTimer_.Expired()) {
        ReportProgress(false, false);
        refreshNow_ = 0;
        progressTimer_.Start(progressInterval_);
    }
}

bool TAbstractProtocol::StepPrologue() {
    if (CheckUserAbort())
        return true;
    RefreshIfDue();
    return false;
}

void TAbstractProtocol::AbortTransfer() {
    uint16_t status = StatusCode();
    SendAbortSequence();
    SetStatusCode(status == kStatusUserAbort ? uint16_t(kStatusCancelRequested) : status);
}

void TAbstractProtocol::ReportProgress(bool show, bool hide) {
    if (!statusWindow_)
        return;
    uint16_t status = StatusCode();
    if (status == kStatusZmodemNoHeader)
        SetStatusCode(kStatusOk);
    statusWindow_->UpdateStatusWindow(*this, show, hide);
    SetStatusCode(status);
}

int16_t TAbstractProtocol::RaiseEvent(int16_t event) {
    if (event == kEventReceived && !CommitReceivedFile())
        event = kEventReceiveFailed;
    onEvent_(*this, event);
    return event;
}

// --- Start and step -----------------------------------------------------------------------

uint16_t TAbstractProtocol::StartProtocol(int16_t direction) {
    direction_ = direction;
    if (direction == kDirectionSend)
        BeginSend();
    else
        BeginReceive();
    return StatusCode();
}

bool TAbstractProtocol::RunProtocolStep() {
    for (;;) {
        int16_t r = direction_ == kDirectionSend ? StepSend() : StepReceive();
        if (r == kStepFinished)
            return true;
        if (r == kStepWaiting)
            return false;
    }
}

// --- Files to send ------------------------------------------------------------------------

void TAbstractProtocol::OpenSendFile() {
    SetStatusCode(kStatusOk);
    if (sendFile_->IsOpen())
        return;
    uint16_t status = sendFile_->Open(fileName_);
    if (status != kStatusOk) {
        SetStatusCode(status);
        return;
    }
    fileSize_ = bytesLeft_ = sendFile_->Size();
    ReportProgress(false, false);
    fileUnixTime_ = sendFile_->UnixTime();
    fileDateTime_ = fileUnixTime_ ? UnixToDosTime(fileUnixTime_) : 0;
}

int16_t TAbstractProtocol::ReadSendBlock(uint8_t* destination, uint16_t& count) {
    uint16_t status = kStatusOk;
    int16_t last = sendFile_->Read(filePosition_, destination, count, status);
    SetStatusCode(status);
    return last;
}

void TAbstractProtocol::CloseSendFile() {
    sendFile_->Close();
}

// --- Received files -----------------------------------------------------------------------

void TAbstractProtocol::OpenReceiveFile() {
    SetStatusCode(kStatusOk);
    std::string path = fileName_;
    bool renamed = false;
    uint16_t status = receiveFile_->Open(path, receiveMode_, renamed);
    if (renamed) {
        SetFileName(path);
        if (status == kStatusOk) {
            SetStatusCode(kStatusFileRenamed);
            ReportProgress(false, false);
        }
    }
    SetStatusCode(status);
    if (status == kStatusOk)
        OpenPictureView();
}

void TAbstractProtocol::OpenPictureView() {
    if (TestOption(kOptionViewPictures) && !pictureFeed_ && pictureParent_ && gPictureFactory) {
        std::string ext = hostfs::ExtensionPart(fileName_);
        if (hostfs::EqualsIgnoringCase(ext, "gif") || hostfs::EqualsIgnoringCase(ext, "bmp"))
            pictureFeed_ = gPictureFactory(pictureParent_, fileName_, *this);
    }
}

void TAbstractProtocol::FeedExistingPicture(size_t piece) {
    TPictureFeed* feed = PictureView();
    if (!feed || resumePosition_ <= 0 || piece == 0)
        return;
    std::FILE* f = hostfs::OpenFile(fileName_, hostfs::TOpenFor::kRead);
    if (!f)
        return;
    std::vector<uint8_t> bytes(piece);
    int64_t left = resumePosition_;
    while (left > 0) {
        size_t n = std::fread(bytes.data(), 1, size_t(std::min<int64_t>(left, int64_t(piece))), f);
        if (n == 0)
            break;
        feed->FeedPictureData(bytes.data(), n);
        left -= int64_t(n);
    }
    std::fclose(f);
}

int16_t TAbstractProtocol::WriteReceiveBlock(const uint8_t* data, uint16_t count) {
    SetStatusCode(kStatusOk);
    if (pictureFeed_)
        pictureFeed_->FeedPictureData(data, count);
    uint16_t status = receiveFile_->Write(filePosition_, data, count);
    SetStatusCode(status);
    return status == kStatusOk ? 0 : 1;
}

void TAbstractProtocol::CloseReceiveFile() {
    if (!receiveFile_->IsOpen())
        return;
    uint16_t status = receiveFile_->Close(filePosition_, receiveLimit_, stampTime_);
    if (status != kStatusOk && StatusCode() == kStatusOk)
        SetStatusCode(status);
    const std::string& written = receiveFile_->WrittenPath();
    std::error_code ec;
    if (fileSize_ == 0) {
        uintmax_t size = fs::file_size(written, ec);
        if (!ec)
            fileSize_ = int64_t(size);
    }
    if (fileDateTime_ == 0) {
        fileUnixTime_ = GetFileUnixTime(written);
        fileDateTime_ = UnixToDosTime(fileUnixTime_);
    }
    if (pictureFeed_) {
        pictureFeed_->FinishPicture();
        pictureFeed_ = nullptr;
    }
}

bool TAbstractProtocol::CommitReceivedFile() {
    uint16_t status = receiveFile_->Commit();
    if (status != kStatusOk) {
        SetStatusCode(status);
        return false;
    }
    return true;
}

bool TAbstractProtocol::DiscardPartialFile() {
    return receiveFile_->Discard();
}

uint32_t TAbstractProtocol::ComputeFileCrc(const std::string& path, int64_t limit) {
    SetStatusCode(kStatusOk);
    if (limit <= 0)
        limit = INT64_MAX;
    std::FILE* f = hostfs::OpenFile(path, hostfs::TOpenFor::kRead);
    if (!f) {
        SetStatusCode(FileErrorStatus(errno, false));
        return 0;
    }
    std::vector<uint8_t> buf(kFileBufferSize);
    uint32_t reg = 0xFFFFFFFF;
    int64_t done = 0;
    while (done < limit) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f);
        if (n == 0)
            break;
        const size_t take = size_t(std::min<int64_t>(int64_t(n), limit - done));
        reg = Crc32Block(buf.data(), take, reg);
        done += int64_t(take);
    }
    std::fclose(f);
    checkRegister_ = reg;
    return reg;
}

// --- Names to send ------------------------------------------------------------------------

int16_t NextMaskedFile(TAbstractProtocol& p, char* buffer) {
    SetStatusCode(kStatusOk);
    buffer[0] = '\0';
    if (p.sendMask_.empty()) {
        SetStatusCode(kStatusNoMask);
        return 0;
    }
    if (p.firstSearch_) {
        p.firstSearch_ = 0;
        p.searchMatches_.clear();
        p.searchIndex_ = 0;
        std::string dir = hostfs::DirectoryPart(p.sendMask_);
        std::string mask = hostfs::FileNamePart(p.sendMask_);
        std::string folder = dir.empty() ? std::string(".") : dir;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            SetStatusCode(kStatusNoDirectory);
            return 0;
        }
        if (mask.find_first_of("*?") == std::string::npos) {
            if (fs::is_regular_file(p.sendMask_, ec))
                p.searchMatches_.push_back(mask);
        } else {
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (it->is_regular_file(ec) && MatchesMask(name, mask))
                    p.searchMatches_.push_back(name);
            }
            std::sort(p.searchMatches_.begin(), p.searchMatches_.end());
        }
        if (p.searchMatches_.empty()) {
            SetStatusCode(kStatusNoMatchingFiles);
            return 0;
        }
    }
    if (p.searchIndex_ >= p.searchMatches_.size())
        return 0;
    std::string path = hostfs::DirectoryPart(p.sendMask_) + p.searchMatches_[p.searchIndex_++];
    if (path.size() >= kProtoPathSize) {
        SetStatusCode(kStatusPathNotFound);
        return 0;
    }
    CopyField(buffer, kProtoPathSize, path);
    return 1;
}

int16_t NextListedFile(TAbstractProtocol& p, char* buffer) {
    if (p.sendListIndex_ > 0 && NextMaskedFile(p, buffer))
        return 1;
    while (p.sendListIndex_ < p.sendList_.size()) {
        p.SetSendMask(p.sendList_[p.sendListIndex_++]);
        p.firstSearch_ = 1;
        if (NextMaskedFile(p, buffer))
            return 1;
    }
    buffer[0] = '\0';
    return 0;
}

std::string MakeUniqueFileName(const std::string& source) {
    std::string dir = hostfs::DirectoryPart(source);
    std::string name = hostfs::FileNamePart(source);
    std::string ext;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        ext = name.substr(dot);
        name.resize(dot);
    }
    std::string dest = source;
    std::error_code ec;
    for (uint32_t counter = 0; fs::exists(dest, ec) && counter <= 99999999; ++counter)
        dest = dir + name + std::to_string(counter) + ext;
    return dest;
}

// --- Dates and numbers --------------------------------------------------------------------

uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = uint32_t(((year - 1980) & 0x7F) << 9 | (month & 0xF) << 5 | (day & 0x1F));
    uint32_t time = uint32_t((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
    return date << 16 | time;
}

TDosDateTime UnpackDosDateTime(uint32_t packed) {
    uint32_t date = packed >> 16, time = packed & 0xFFFF;
    return {int((date >> 9) & 0x7F) + 1980, int((date >> 5) & 0xF),  int(date & 0x1F),
            int((time >> 11) & 0x1F),       int((time >> 5) & 0x3F), int(time & 0x1F) * 2};
}

int64_t DosTimeToUnix(uint32_t packed) {
    TDosDateTime d = UnpackDosDateTime(packed);
    TDateTime local{PackDate(d.day, d.month, d.year), PackTime(d.hour, d.minute, d.second)};
    if (local.date == kBadDate || local.time == kBadTime)
        return 0;
    return UnixSecondsOfLocal(local);
}

uint32_t UnixToDosTime(int64_t unixSeconds) {
    TDateTime local = LocalOfUnixSeconds(unixSeconds);
    TDayMonthYear dmy = UnpackDate(local.date);
    if (dmy.year < 1980)
        return PackDosDateTime(1980, 1, 1, 0, 0, 0);
    if (dmy.year > 2107)
        return PackDosDateTime(2107, 12, 31, 23, 59, 58);
    return PackDosDateTime(dmy.year, dmy.month, dmy.day, local.time / 3600, local.time / 60 % 60,
                           local.time % 60);
}

int64_t CurrentUnixTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void FormatOctal(uint64_t value, char* destination) {
    for (int i = 11; i >= 0; --i) {
        destination[i] = char('0' + (value & 7));
        value >>= 3;
    }
    destination[12] = '\0';
}

std::string TrimNumberText(std::string_view source) {
    while (!source.empty() && uint8_t(source.back()) < '!')
        source.remove_suffix(1);
    while (!source.empty() && (uint8_t(source.front()) < '!' || source.front() == '0'))
        source.remove_prefix(1);
    return std::string(source);
}

uint32_t ParseOctal(std::string_view text) {
    std::string digits = TrimNumberText(text);
    if (digits.size() > 11)
        return 0;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '7')
            return 0;
        value = value << 3 | uint64_t(c - '0');
    }
    return value > 0xFFFFFFFFu ? 0 : uint32_t(value);
}

bool SetFileUnixTime(const std::string& path, int64_t unixSeconds) {
    std::error_code ec;
    auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(sys), ec);
    return !ec;
}

int64_t GetFileUnixTime(const std::string& path) {
    std::error_code ec;
    fs::file_time_type t = fs::last_write_time(path, ec);
    if (ec)
        return 0;
    auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}
