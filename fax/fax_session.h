// The fax session engine: one object per fax call on the program's port. The base holds
// what every fax modem shares (modem lines and commands, the phase C data both ways, the
// page loops of a send and a receive); the class 1 and class 2 engines fill in the ten
// session steps. Every operation is synchronous: its waits go through FaxWait, where the
// program keeps its windows alive (and tests move their clock), and every wait ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tick_timer.h"
#include "fax/fax_files.h"

class TAbstractPort;

namespace fax {

// Texts the engines show, by string number.
enum : uint16_t {
    kStrFaxInitializing = 3002,
    kStrNoFaxModem = 3003,
    kStrModemInitFailed = 3004,
    kStrFaxWaitingForRing = 3005,
    kStrFaxAnswering = 3006,
    kStrNoFaxDevice = 3008,
    kStrSendingPage = 3009,
    kStrNegotiating = 3010,
    kStrFaxCompleted = 3011,
    kStrFaxFailed = 3012,
    kStrReceivingPage = 3013,
    kStrEndOfPage = 3014,
    kStrFaxWaiting = 9700,
    kStrNoReceiveFile = 9701,
};

inline constexpr int kSpeedCount = 6;
int32_t SpeedOfIndex(int index);       // 2400 ... 14400
const char* SpeedText(int index);      // "2400" ... "14400"
int SpeedIndexOfRate(int32_t bitRate); // the table's index; 3 (9600) for a rate not in it
// Minimum scan time of a class 2 st code (0-7) at normal or fine resolution.
int MinimumScanMs(int scanCode, bool fine);

// The phase C end of page: six EOLs, then DLE ETX.
inline constexpr uint8_t kRtcWithEnd[11] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80,
                                            0x00, 0x08, 0x80, 0x10, 0x03};
inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kEtx = 0x03;

// What runs between two polls of a wait. The program dispatches its window messages; a
// test moves its clock and lets its modem double answer. Null: the waits only poll.
using TFaxWaitHook = std::function<void()>;
void SetFaxWaitHook(TFaxWaitHook hook);
// One turn of a wait: the port polls its device, then the hook runs.
void FaxWait(TAbstractPort& port);

// What a session shows and the user's Cancel: the progress dialog, or a test's recorder.
class TFaxStatusView {
public:
    virtual ~TFaxStatusView() = default;
    virtual void ShowStatus(uint16_t stringId) = 0;
    virtual void ShowRemoteId(std::string_view id) = 0;
    virtual void ShowPage(unsigned page) = 0;
    virtual void ShowSpeed(const char* text) = 0;
    virtual void ShowDestination(std::string_view number, std::string_view name) = 0;
    virtual bool CancelRequested() const = 0;
};
// The status view of the running session, null when none runs (Hangup stays grey meanwhile).
TFaxStatusView* CurrentFaxStatus();

// Reads one modem line: LF ends a line that holds a character; CR marks its end, so the
// next byte other than CR, LF, XON or XOFF ends it (and is dropped); CR, XON and XOFF are
// otherwise dropped; a full buffer ends it too. Blank lines are never lines.
class TFaxLineReader {
public:
    enum TResult { kLine = 0, kTimedOut = 1, kPending = 2 };
    explicit TFaxLineReader(TAbstractPort& port) : port_(port) {}
    void Start(size_t size, int seconds);
    TResult Poll();
    const std::string& Line() const { return line_; }

private:
    TAbstractPort& port_;
    TTickTimer timer_;
    std::string line_;
    size_t size_ = 255;
    bool crSeen_ = false;
};

// A line within the seconds; false (line empty) on time-out.
bool ReadPortLine(TAbstractPort& port, std::string& line, size_t size, int seconds);
// Waits until the port takes the byte; false when the queue stays full for kQueueWaitSeconds.
bool SendPortByte(TAbstractPort& port, uint8_t byte);
bool SendPortString(TAbstractPort& port, std::string_view text);

// A transmit queue that does not move for this long (a modem holding XOFF or CTS) fails
// the wait.
inline constexpr int kQueueWaitSeconds = 10;

// Answers WaitResponse compares with.
enum class TModemResult { kOk = 0, kConnect = 1, kNoCarrier = 2, kError = 3 };

// Results of the send page step.
enum : int { kPageMore = 0, kPageLast = 1, kPageError = 3 };

class TAbstractFax {
public:
    // softwareFlow: the device uses XON/XOFF, which is off for the command phases.
    TAbstractFax(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
                 bool softwareFlow);
    // Hangs up, returns the modem to data mode, removes the status view and puts software
    // flow control back.
    virtual ~TAbstractFax();
    TAbstractFax(const TAbstractFax&) = delete;
    TAbstractFax& operator=(const TAbstractFax&) = delete;

    // Makes the view the current one (the previous goes); progress goes to it.
    void SetStatusDialog(std::unique_ptr<TFaxStatusView> view);
    void SetDestination(std::string_view name, std::string_view number);

    // 0 when the document was sent and its end acknowledged, 1 otherwise.
    int SendFaxFile(const std::string& path);
    // True when the file (reserved by the caller) holds at least one received page. A call
    // that fails before phase B, or a file that cannot be written, leaves no file.
    bool ReceiveFaxFile(const std::string& path);

    // The session steps.
    virtual bool InitSend() = 0;
    virtual bool InitAnswer() = 0;
    virtual bool BeginSend() = 0;
    virtual bool EndPageMore() = 0;
    virtual bool EndPageLast() = 0;
    virtual bool BeginReceive() = 0;
    virtual int PostPageStatus() = 0;
    virtual bool EndReceive() = 0;

    int GetModemClass() const { return modemClass_; }
    int SpeedIndex() const { return speedIndex_; }
    bool Fine() const { return fine_; }
    int ScanTimeCode() const { return scanTime_; }
    int16_t Resolution() const { return resolution_; }
    const std::string& RemoteId() const { return remoteId_; }
    const std::string& LocalId() const { return localId_; }
    unsigned PageNumber() const { return page_; }

protected:
    // One page of a send: 0 a page marker ended it, 1 the end of the file, 3 an error.
    virtual int SendPage(TRasterFaxReader& file) { return SendPageData(file); }
    // One page of a receive into page; true when it arrived whole.
    virtual bool ReceivePage(std::vector<uint8_t>& page) { return ReceivePageData(page); }
    // Ends a send the user cancelled after a page: the far end is told, the call ends.
    virtual void AbortSend() = 0;

    int SendPageData(TRasterFaxReader& file);
    // Seconds the line still needs for the page data written so far: the host's driver may
    // hold more than its queue shows, and the modem answers only once the page is out.
    int PageLineSeconds() const;
    bool ReceivePageData(std::vector<uint8_t>& page);

    bool ReadLine(std::string& line, int seconds);
    bool SendByte(uint8_t byte) { return SendPortByte(port_, byte); }
    bool SendString(std::string_view text) { return SendPortString(port_, text); }
    // Writes the block whole when it fits the queue (in queue-sized pieces otherwise),
    // waiting for room; false when the queue stops moving.
    bool WriteData(const uint8_t* data, size_t size);
    // The next received byte; false once the timer expired without one.
    bool GetByteBefore(const TTickTimer& timer, uint8_t& byte);
    // One line, upper-cased, equal to the expected result.
    bool WaitResponse(TModemResult expected, int seconds);
    bool SendCommand(std::string_view command, TModemResult expected, int seconds);
    bool ResetModem();
    void Delay(int32_t ticks);
    bool CheckCancel();
    // Entering phase C the modem's XON/XOFF pace the data; leaving it waits for the queue
    // to drain (false when it stops draining).
    bool SetDataFlow(bool entering);

    void ShowStatus(uint16_t id);
    void ShowRemoteId();
    void ShowSpeed();

    TAbstractPort& port_;
    std::string destName_;
    std::string destNumber_;
    std::string localId_;
    std::string remoteId_;
    bool fine_ = false;
    int16_t resolution_ = kNormalResolution;
    int speedIndex_ = 3;
    int scanTime_ = 7;
    unsigned page_ = 0;
    bool cancel_ = false;
    int modemClass_ = 0;
    bool softwareFlow_ = false;
    // A page that could not be kept (too large) ends the receive as failed.
    bool writeFailed_ = false;
    // The page being sent: since its data began, and its bytes so far.
    TTickTimer pageTimer_;
    size_t pageBytes_ = 0;
};

} // namespace fax
