// Zmodem: a batch of files in ZDLE-escaped data subpackets behind hex or binary headers
// with CRC-16 or CRC-32, recovering from errors by file position (ZRPOS). The send and
// receive machines are polled like every engine; each step reads what the port holds and
// writes what fits, and never waits. TRecoverZmodem, the engine the program builds,
// resumes a download whose file is already there in part.
#pragma once
#include <array>

#include "transfer/abstract_protocol.h"
#include "transfer/line_read_ahead.h"

// Frame types.
enum : uint8_t {
    kZRQINIT = 0,
    kZRINIT = 1,
    kZSINIT = 2,
    kZACK = 3,
    kZFILE = 4,
    kZSKIP = 5,
    kZNAK = 6,
    kZABORT = 7,
    kZFIN = 8,
    kZRPOS = 9,
    kZDATA = 10,
    kZEOF = 11,
    kZFERR = 12,
    kZCRC = 13,
    kZCHALLENGE = 14,
    kZCOMPL = 15,
    kZCAN = 16,
    kZFREECNT = 17,
    kZCOMMAND = 18,
};

// Framing bytes and subpacket ends.
enum : uint8_t {
    kZPAD = '*',
    kZDLE = 0x18,
    kZBIN = 'A',
    kZHEX = 'B',
    kZBIN32 = 'C',
    kZCRCE = 'h',
    kZCRCG = 'i',
    kZCRCQ = 'j',
    kZCRCW = 'k',
    kZRUB0 = 'l',
    kZRUB1 = 'm',
};

// ZF0 bits of ZRINIT.
enum : uint8_t { kCanFullDuplex = 0x01, kCanOverlapIo = 0x02, kCanBreak = 0x04, kCanCrc32 = 0x20 };

class TZmodem : public TAbstractProtocol {
public:
    TZmodem(TAbstractPort* port, uint16_t options);

    void BeginSend() override;
    int16_t StepSend() override;
    void BeginReceive() override;
    int16_t StepReceive() override;
    void UpdateCheck(uint8_t byte) override;
    void SendCheck() override;
    bool VerifyCheck() override;
    void SendAbortSequence() override;
    void OpenReceiveFile() override;
    void AbortTransfer() override;
    // Resumed data that differs from the local file: decides the receive state.
    virtual void HandleFileMismatch() {}

    // Use the local management option instead of the sender's; skip files that do not
    // exist here; the option (1 newer or longer ... 7 protect).
    void SetFileManagement(bool useLocal, bool skipIfNotLocal, uint8_t option);
    void SetFinishWait(uint16_t ticks, uint8_t tries);
    int16_t State() const { return state_; }
    bool Crc32Agreed() const { return crc32Agreed_; }

    // --- Framing (public for the tests) -----------------------------------------------------
    // A hex header as it goes on the line.
    static std::string HexHeader(uint8_t type, const uint8_t data[4]);
    // Appends a byte escaped as the line needs it; last is the last byte sent.
    static void Escape(std::string& out, uint8_t byte, uint8_t& last);
    // The ZFILE data of a file: name, NUL, size, and the date as 12 octal digits.
    static std::string BuildFileInfo(std::string_view name, int64_t size, int64_t unixTime);
    struct TFileInfo {
        std::string name;
        int64_t size = 0;
        int64_t unixTime = 0; // 0: not given
    };
    static TFileInfo ParseFileInfo(const uint8_t* data, size_t count);

    static constexpr size_t kSendSubpacket = 1024;
    // Received subpackets may be as long as the file buffer (peers send up to 8 KB).
    static constexpr size_t kReceiveSubpacket = kFileBufferSize;
    // The attention string's break and pause.
    static constexpr int32_t kBreakMs = 500;
    static constexpr int32_t kPauseTicks = 18;
    // The line quiet this long after our ZFIN: the sender's "OO" is not coming.
    static constexpr int32_t kOverQuietTicks = 36;
    std::string TakeLeftInput() override;

protected:
    bool HoldsInput() const override { return ahead_.Holds(); }

    // --- Reading ------------------------------------------------------------------------------
    // The line's bytes: first those read ahead, then the port's. Data subpackets are read
    // from the port a block at a time (ahead on); the rest a byte at a time, so nothing
    // after the session's last byte is taken from the terminal.
    bool LineByteReady();
    bool TakeLineByte(uint8_t& byte, bool ahead);
    void FlushLineInput();
    // Header bytes while the port has any; stops at a complete header. Status 9937 (whole),
    // 9915 (bad check), 9902 (cancelled), 2923 (nothing and the timer ran out) or 9938.
    void ReadHeader();
    void FeedHeaderByte(uint8_t raw);
    void ResetHeaderReader() { readerState_ = 0; }
    // One byte of the ZDLE decoder: -1 no data yet (pending or cancelled), else the byte,
    // or 0x100 + frame end.
    int DecodeEscaped(uint8_t raw);
    // Subpacket bytes while ready; true when the subpacket ended (good, bad or too long).
    bool ReadDataSubpacket();
    void StartSubpacket();
    // --- Writing ------------------------------------------------------------------------------
    void SendHexHeader(uint8_t type, const uint8_t data[4]);
    void SendHexHeader(uint8_t type, int64_t position);
    void SendBinaryHeader(uint8_t type, const uint8_t data[4]);
    void SendBinaryHeader(uint8_t type, int64_t position);
    void PutLine(const std::string& bytes);
    static void PositionBytes(int64_t position, uint8_t out[4]);
    int64_t HeaderPosition() const;
    // Starts the attention string; the machine goes on in next once it is out.
    void StartAttention(int16_t next);
    bool WriteReceivedData();
    bool VerifyResumedData();
    void EndFileReceived();

    // --- Send states --------------------------------------------------------------------------
    int16_t RunSendState();
    int16_t SendStart();
    int16_t SendHandshake();
    int16_t SendNextFile();
    int16_t SendFileHeader();
    int16_t SendFileAnswer();
    int16_t SendDataHeader();
    int16_t SendEncode();
    int16_t SendSubpacket();
    int16_t SendEof();
    int16_t SendAckWait();
    int16_t SendDrain();
    int16_t SendEofAnswer();
    int16_t SendFinish();
    int16_t SendFinishAnswer();
    int16_t SendError();
    int16_t SendEnd();
    // A ZRPOS while data goes out.
    void Reposition(bool countError);
    void EncodeNext();
    // --- Receive states -----------------------------------------------------------------------
    int16_t RunReceiveState();
    int16_t ReceiveInit();
    int16_t ReceiveSendInit();
    int16_t ReceiveHeader();
    int16_t ReceiveFileData();
    int16_t ReceiveAckInit();
    int16_t ReceiveInitData();
    int16_t ReceivePosition();
    int16_t ReceiveOpen();
    int16_t ReceiveDataHeader();
    int16_t ReceiveData();
    int16_t ReceiveEofHeader();
    int16_t ReceiveEof();
    int16_t ReceiveFinish();
    int16_t ReceiveOver();
    int16_t ReceiveError();
    int16_t ReceiveDrain();
    int16_t ReceiveEnd();
    int16_t ReceiveAttention();
    // A bad or unexpected header while data is awaited: true when the transfer gave up.
    bool DataHeaderError(bool attention);
    bool ReadsHeader(int16_t state) const;

    // Frame state.
    bool crc32Active_ = true;
    bool crc32Agreed_ = true;
    std::array<uint8_t, 33> attention_{};
    uint8_t conversion_ = 0;
    uint8_t management_ = 5;
    uint8_t transport_ = 0;
    bool useLocalManagement_ = false;
    uint16_t finishWait_ = 546;
    uint8_t finishTries_ = 3;
    bool blockReduced_ = false;
    uint16_t goodSubpackets_ = 0;
    int16_t state_ = 0;
    int16_t readerState_ = 0;
    TTickTimer timer_;
    TTickTimer quietTimer_;
    bool endOfFile_ = false;
    bool hexHalf_ = false;
    uint8_t hexHigh_ = 0;
    bool zdlePending_ = false;
    uint8_t replyType_ = kZRINIT;
    uint16_t hexCount_ = 0;
    uint16_t binaryCount_ = 0;
    uint8_t headerBytes_[9] = {};
    uint16_t subpacketState_ = 0;
    uint8_t frameEnd_ = 0;
    uint16_t crcCount_ = 0;
    bool fileSent_ = false;
    uint8_t canCount_ = 0;
    uint16_t savedStatus_ = 0;
    std::vector<uint8_t> data_;
    size_t count_ = 0;
    std::string encoded_;
    uint8_t rxData_[4] = {};
    uint8_t rxType_ = 0;
    uint8_t txData_[4] = {};
    uint32_t receiverBuffer_ = 0;
    uint8_t lastSent_ = 0;
    uint16_t subpacketSize_ = kSendSubpacket;
    int64_t runningTotal_ = 0;
    uint8_t finCount_ = 0;
    uint8_t oCount_ = 0;
    std::string leftInput_; // taken after our ZFIN, and not the sender's
    bool firstPosition_ = false;
    bool fileActive_ = false;
    // The ZEOF position awaiting the file position.
    int64_t eofPosition_ = 0;
    // Resumed data still to compare with the local file.
    bool verifyPending_ = false;
    int64_t verifyLength_ = 0;
    // The attention string going out: the next byte, the state after it, the break.
    size_t attentionIndex_ = 0;
    int16_t attentionNext_ = 0;
    bool breakOn_ = false;
    uint32_t breakEndMs_ = 0;
    // The next subpacket byte is its first: the check starts again.
    bool freshSubpacket_ = true;
    // The last header was hex: its line end may still come before the data.
    bool afterHex_ = false;
    // The next ZRINIT follows a failed try: it waits a moment first.
    bool retryPause_ = false;
    TLineReadAhead ahead_;
};

// The engine of protocol 7: an offered file that is already here, not longer than the
// sender's, is resumed 512 bytes before its end once those bytes are found the same.
class TRecoverZmodem : public TZmodem {
public:
    using TZmodem::TZmodem;
    void OpenReceiveFile() override;
    void HandleFileMismatch() override;

private:
    // Opens the file name new (its old file replaced once whole) from position 0.
    void OpenFresh();
    // A file that cannot be resumed: under a new name (AutoIncrement), else replaced once
    // whole (OverwriteOld); false when neither is allowed or the open failed.
    bool OpenByPolicy();
};
