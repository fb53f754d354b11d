// The base of every file transfer protocol: a polled state machine that never blocks.
// The pump calls RunProtocolStep once per tick until it reports the transfer finished;
// the step reads and writes the line through the port API, measures time on the day tick
// count and reports through a status view, an event callback and the transfer status word.
//
// The base holds what every protocol shares: the port, the current file with its 8 KB
// buffer, counters, options and callbacks, the existing-file policy of received files, the
// names of files to send, time and octal helpers for file headers, and progress and abort.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tick_timer.h"
#include "transfer/transfer_files.h"

class TAbstractPort;
class TAbstractProtocol;

// Results of a step.
enum : int16_t { kStepAgain = 0, kStepWaiting = 1, kStepFinished = 2 };
// What a state's method returns when the state it moved to decides the step's result.
inline constexpr int16_t kStepByState = -1;

// The result of a step that ends in a waiting state: a machine that moved on has more to
// do at once (the new state may be able to go on), one that stayed waits for the line or
// a timer. So a step does all the work it can and never loops on a wait.
inline int16_t WaitingUnlessMoved(int16_t entryState, int16_t state) {
    return state == entryState ? kStepWaiting : kStepAgain;
}

// Transfer events raised through the event callback.
enum : int16_t {
    kEventReceiveStart = 0,
    kEventReceived = 1,
    kEventReceiveFailed = 2,
    kEventReceiveSkipped = 3,
    kEventSendStart = 4,
    kEventSent = 5,
    kEventSendFailed = 6,
    kEventSendSkipped = 7,
};

// Bits of the protocol options word.
enum : uint16_t {
    kOptionSendPath = 0x01,   // Ymodem sender: the path goes into the header
    kOptionKeepPath = 0x02,   // Ymodem receiver: keep the sender's path (never honoured: names
                              // from the remote keep only their last component)
    kOptionSystemDate = 0x10, // received files carry the time of reception
    kOptionZmodemCrc32 = 0x20,
    kOptionZmodemLarge = 0x100,
    kOptionViewPictures = 0x200, // show GIF and BMP files while they arrive
    kOptionHostStarted = 0x400,  // B+ started by the host
    kFixedOptions = 0x01C0,      // bits SetOption leaves alone
};

// Block check types.
enum : int16_t {
    kCheckNone = 0,
    kCheckSum = 1,
    kCheckSum2 = 2,
    kCheckCrc16 = 3,
    kCheckCrc32 = 4,
    kCheckKermit = 5,
};

// Directions of StartProtocol and of the status window.
enum : int16_t { kDirectionReceive = 0, kDirectionSend = 1 };

// Size of the file name field with its NUL: a host path.
inline constexpr size_t kProtoPathSize = 256;

// Fills the buffer (kProtoPathSize bytes) with the next file to send and returns non-zero,
// or returns 0 with an empty buffer.
using TNextFileCallback = int16_t (*)(TAbstractProtocol& protocol, char* buffer);
using TTransferEventCallback = void (*)(TAbstractProtocol& protocol, int16_t event);
// Asked before a received file is opened; may rewrite the file name; 0 refuses the file.
using TAcceptFileCallback = int16_t (*)(TAbstractProtocol& protocol);

// What a transfer's status window offers the engine: a refresh and the Cancel button.
class TProtocolStatusView {
public:
    virtual ~TProtocolStatusView() = default;
    virtual void UpdateStatusWindow(TAbstractProtocol& protocol, bool show, bool hide) = 0;
    virtual bool IsCancelled() const = 0;
    // The protocol is done with the view (it is going): by default the view goes too.
    virtual void Release() { delete this; }
};

// A live view of a picture being received. It outlives the transfer; when it is closed
// first it calls UnlinkPictureView on the protocol.
class TPictureFeed {
public:
    virtual ~TPictureFeed() = default;
    virtual void FeedPictureData(const uint8_t* bytes, size_t count) = 0;
    // No more data will come; the view forgets the protocol.
    virtual void FinishPicture() = 0;
};
// Makes the view of a received picture on the parent window (null: no view).
using TPictureFeedFactory = TPictureFeed* (*)(void* parent, const std::string& fileName,
                                              TAbstractProtocol& protocol);
void SetPictureFeedFactory(TPictureFeedFactory factory);

class TAbstractProtocol {
public:
    TAbstractProtocol(TAbstractPort* port, uint16_t options);
    virtual ~TAbstractProtocol();
    TAbstractProtocol(const TAbstractProtocol&) = delete;
    TAbstractProtocol& operator=(const TAbstractProtocol&) = delete;

    // --- Virtual operations ---------------------------------------------------------------
    virtual void BeginSend();
    virtual int16_t StepSend() { return kStepFinished; }
    virtual void BeginReceive();
    virtual int16_t StepReceive() { return kStepFinished; }
    virtual int64_t EstimateSeconds(int64_t bytes);
    virtual void UpdateCheck(uint8_t) {}
    virtual void SendCheck() {}
    virtual bool VerifyCheck() { return false; }
    virtual void SendAbortSequence() {}
    virtual uint8_t FirstBlockNumber() { return 0; }
    virtual uint8_t HandshakeChar() { return 0; }
    virtual bool ReadHandshake() { return false; }
    virtual int16_t FetchNextFileName(char* buffer);
    virtual void OpenSendFile();
    // Buffered read of count bytes at the file position; 1 at the end of the file or on an
    // error (count then tells the bytes that are data).
    virtual int16_t ReadSendBlock(uint8_t* destination, uint16_t& count);
    virtual void CloseSendFile();
    virtual bool ReadBlockAck() { return false; }
    virtual void SendBlock(const uint8_t*) {}
    virtual void SendEot(bool) {}
    virtual void SendResponse(uint8_t) {}
    virtual void OpenReceiveFile();
    // Buffered write at the file position; 1 on an error.
    virtual int16_t WriteReceiveBlock(const uint8_t* data, uint16_t count);
    virtual void CloseReceiveFile();
    virtual void CheckReceivedBlock(uint8_t*, uint16_t&, uint8_t&) {}
    virtual void AbortTransfer();
    virtual void ReportProgress(bool show, bool hide);

    // --- Start and step -------------------------------------------------------------------
    // Stores the direction and runs BeginSend or BeginReceive; 0 when the start succeeded,
    // else the status code.
    uint16_t StartProtocol(int16_t direction);
    // Steps while the step asks to be called again; true when the transfer has finished.
    bool RunProtocolStep();
    // Received bytes the engine took from the port and has not used yet: whoever steps it
    // steps it again soon, as for bytes left in the receive queue.
    virtual bool HoldsInput() const { return false; }
    // Received bytes the engine took from the port past its session's end: the host's again,
    // for the terminal. Empties what it returns.
    virtual std::string TakeLeftInput() { return {}; }

    // --- Settings ---------------------------------------------------------------------------
    void SetLineSpeed(int32_t baud);
    void SetBlockOverhead(uint16_t overhead, uint16_t turnaroundMs);
    void SetOption(uint16_t bits) { options_ |= uint16_t(bits & ~kFixedOptions); }
    bool TestOption(uint16_t bits) const { return (options_ & bits) == bits; }
    uint16_t Options() const { return options_; }
    void SetSendMask(std::string_view mask);
    // The folder files named by the sender go to (case kept: host paths).
    void SetDownloadDirectory(std::string_view directory);
    const std::string& DownloadDirectory() const { return downloadDir_; }
    // file name = download directory, one '/', name; false (name unchanged) when it does
    // not fit the field.
    bool SetReceiveFileName(std::string_view name);
    // A name the remote gave: only its last component, cleaned for this host, inside the
    // download directory; a name too long for the field loses characters before its
    // extension. False when not even a short name fits (the directory is too long).
    bool SetIncomingFileName(std::string_view remoteName);
    void SetFileName(std::string_view name);
    const char* FileName() const { return fileName_; }
    char* FileNameBuffer() { return fileName_; }
    // The name part of the file name, without its folder.
    std::string GetFileName() const;
    void SetSendList(std::vector<std::string> list) {
        sendList_ = std::move(list);
        sendListIndex_ = 0;
    }
    void SetNextFileCallback(TNextFileCallback cb) { nextFile_ = cb; }
    void SetEventCallback(TTransferEventCallback cb) { onEvent_ = cb; }
    void SetAcceptFileCallback(TAcceptFileCallback cb) { acceptFile_ = cb; }
    // The files the transfer reads and writes (tests put their own in).
    void SetSendFile(std::unique_ptr<TSendFile> file) { sendFile_ = std::move(file); }
    void SetReceiveFile(std::unique_ptr<TReceiveFile> file) { receiveFile_ = std::move(file); }
    TReceiveFile& ReceiveFile() { return *receiveFile_; }
    // 0 refuse, 1 rename ('$' for the first character), 2 overwrite.
    void SetReceiveMode(int16_t mode) { receiveMode_ = mode; }
    int16_t ReceiveMode() const { return receiveMode_; }
    // Owned from now on.
    void SetStatusWindow(TProtocolStatusView* view);
    TProtocolStatusView* StatusWindow() const { return statusWindow_; }
    void SetPictureParent(void* parent) { pictureParent_ = parent; }
    // Called by a picture view that is closed during the transfer.
    void UnlinkPictureView() { pictureFeed_ = nullptr; }
    TPictureFeed* PictureView() const { return pictureFeed_; }

    // --- Counters and state the status window reads -----------------------------------------
    TAbstractPort* Port() const { return port_; }
    int16_t ProtocolNumber() const { return protocolNumber_; }
    void SetProtocolNumber(int16_t n) { protocolNumber_ = n; }
    int16_t Direction() const { return direction_; }
    int16_t CheckType() const { return checkType_; }
    int64_t FileSize() const { return fileSize_; }
    uint16_t BlockSize() const { return blockSize_; }
    uint16_t BlockErrors() const { return blockErrors_; }
    uint16_t TotalErrors() const { return totalErrors_; }
    int64_t Position() const { return position_; }
    int32_t ElapsedTicks() const { return elapsedTicks_; }
    const TTickTimer& TransferTimer() const { return transferTimer_; }
    bool IsBatch() const { return batch_ != 0; }
    int64_t BytesTransferred();
    int64_t BytesRemaining();
    // Characters per second of the transfer so far (64-bit arithmetic throughout).
    int64_t Throughput();
    // Percent of the file done, 0 to 100.
    int PercentDone() const;

    // The file this transfer created or replaces; the front end's clean-up of a failed
    // receive removes only what this transfer wrote (DiscardPartialFile).
    bool DiscardPartialFile();
    // The file's modification time in Unix seconds (0 unknown).
    int64_t FileUnixTime() const { return fileUnixTime_; }

    void ResetCounters();
    void BeginProgress();
    void EndProgress();
    // Cancel pressed: status 8102, AbortTransfer, 1.
    bool CheckUserAbort();
    // Refreshes the status window when asked for or when the progress interval ran out.
    void RefreshIfDue();
    // What every step of a running machine does first: a Cancel press aborts (true, the
    // status set, the abort sequence sent); otherwise the status window is refreshed when
    // due.
    bool StepPrologue();
    // Raises the event; a received file replaces its name first, and when that fails the
    // event becomes a failed receive (status set). Returns the event raised.
    int16_t RaiseEvent(int16_t event);

    // CRC-32 of a file's first limit bytes (0: all), the register left unfinished.
    uint32_t ComputeFileCrc(const std::string& path, int64_t limit);

protected:
    // Keeps the status word across port calls that clear it.
    class TKeepStatus;

    TAbstractPort* port_;
    int16_t protocolNumber_ = 0;
    int64_t fileSize_ = 0;
    uint32_t fileDateTime_ = 0; // DOS packed local date-time
    int64_t fileUnixTime_ = 0;
    int16_t batch_ = 0;
    uint32_t checkRegister_ = 0;
    int16_t checkType_ = kCheckNone;
    uint16_t handshakeWait_ = 182;
    uint8_t retryLimit_ = 10;
    uint16_t retryCount_ = 0;
    uint16_t blockSize_ = 128;
    uint16_t blockNumber_ = 0;
    uint16_t options_;
    uint16_t longWait_ = 1092;
    int64_t resumePosition_ = 0;
    char fileName_[kProtoPathSize] = {};
    TNextFileCallback nextFile_;
    // Wildcard search state.
    std::vector<std::string> searchMatches_;
    size_t searchIndex_ = 0;
    std::string sendMask_;
    int16_t firstSearch_ = 1;
    std::vector<std::string> sendList_;
    size_t sendListIndex_ = 0;
    std::string downloadDir_;
    TTransferEventCallback onEvent_;
    TAcceptFileCallback acceptFile_;
    int64_t bytesLeft_ = 0;
    int64_t position_ = 0;
    uint16_t blockErrors_ = 0;
    uint16_t totalErrors_ = 0;
    TTickTimer transferTimer_;
    int32_t elapsedTicks_ = 0;
    uint8_t progressDepth_ = 0;
    uint8_t eotConfirmations_ = 1;
    int32_t lineCps_ = 0;
    uint16_t blockOverhead_ = 0;
    uint16_t blockTurnaround_ = 0;
    TTickTimer progressTimer_;
    int16_t refreshNow_ = 0;
    uint16_t progressInterval_ = 91;
    // The open files.
    std::unique_ptr<TSendFile> sendFile_;
    std::unique_ptr<TReceiveFile> receiveFile_;
    int64_t filePosition_ = 0;
    int16_t receiveMode_ = 0;
    int16_t direction_ = kDirectionReceive;
    TProtocolStatusView* statusWindow_ = nullptr;
    TPictureFeed* pictureFeed_ = nullptr;
    void* pictureParent_ = nullptr;
    // The modification time a received file is given as it is closed (0: the time of
    // writing).
    int64_t stampTime_ = 0;
    // Received data from this offset on is padding and not written (-1: none).
    int64_t receiveLimit_ = -1;

    // Makes the live view of a picture being received when the options ask for one.
    void OpenPictureView();
    // A resumed picture: the part already on disk, up to the resume position, goes to the
    // open picture view first, in pieces of at most piece bytes.
    void FeedExistingPicture(size_t piece);

private:
    // The received file takes its final name.
    bool CommitReceivedFile();
    friend int16_t NextMaskedFile(TAbstractProtocol& protocol, char* buffer);
    friend int16_t NextListedFile(TAbstractProtocol& protocol, char* buffer);
};

class TAbstractProtocol::TKeepStatus {
public:
    TKeepStatus();
    ~TKeepStatus();

private:
    uint16_t kept_;
};

// The next-file callbacks: the next match of the send mask, and the next match of the
// send list's masks in turn.
int16_t NextMaskedFile(TAbstractProtocol& protocol, char* buffer);
int16_t NextListedFile(TAbstractProtocol& protocol, char* buffer);

// The first free name of the form name, name0, name1 ... (digits before the extension);
// the name itself when it is free. Names whose counters are all taken come back as they
// are given (the caller sees that the name exists).
std::string MakeUniqueFileName(const std::string& source);

// DOS packed date-time: date in the high word ((year-1980)<<9 | month<<5 | day), time in
// the low word (hour<<11 | minute<<5 | seconds/2).
uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);
struct TDosDateTime {
    int year, month, day, hour, minute, second;
};
TDosDateTime UnpackDosDateTime(uint32_t packed);
// Unix seconds (UTC) of a DOS date-time in local time, and back.
int64_t DosTimeToUnix(uint32_t packed);
uint32_t UnixToDosTime(int64_t unixSeconds);
// Unix seconds now.
int64_t CurrentUnixTime();

// Exactly 12 octal digits with leading zeros and a NUL (destination of 13 bytes).
void FormatOctal(uint64_t value, char* destination);
// The text without trailing characters below '!' and without leading characters below
// '!' or equal to '0'.
std::string TrimNumberText(std::string_view source);
// The octal value of the trimmed text; 0 for more than 11 digits, a character outside
// '0'-'7' or a value above 32 bits.
uint32_t ParseOctal(std::string_view text);

// Reads and writes whole files for the header fields of received files.
bool SetFileUnixTime(const std::string& path, int64_t unixSeconds);
int64_t GetFileUnixTime(const std::string& path);
