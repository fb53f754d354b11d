// Kermit (protocol 8): batches of files in packets with control, 8th-bit and repeat
// prefixing, block checks of type 1, 2 and 3, long packets up to 1024 characters and
// sliding windows of up to 27 packets. Send states 0-20, receive states 21-31; each state
// is a method. Packets go out with the partner's length limits, EOL and padding; packets
// coming in must fit what this side announced.
#pragma once
#include <vector>

#include "transfer/abstract_protocol.h"
#include "transfer/kermit_packets.h"
#include "transfer/line_read_ahead.h"

// Options word bits of the engine.
enum : uint16_t {
    kOptionKermitSendPath = 0x08,
    kOptionKermitLong = 0x40,
    kOptionKermitWindows = 0x80,
};

// Status words inside the engine (no text: never left for the window to show), and the
// gap at the end of a file (with a text).
enum : uint16_t {
    kStatusKermitHeader = 9937,
    kStatusKermitNoHeader = 9938,
    kStatusKermitGap = 9940,
    kStatusKermitData = 9941,
    kStatusKermitNoData = 9942,
};

class TKermit : public TAbstractProtocol {
public:
    TKermit(TAbstractPort* port, const TKermitParameters& parameters, uint16_t options);
    TKermit(TAbstractPort* port, uint16_t options) : TKermit(port, TKermitParameters{}, options) {}
    ~TKermit() override = default;

    void BeginSend() override;
    int16_t StepSend() override;
    void BeginReceive() override;
    int16_t StepReceive() override;
    void SendAbortSequence() override;
    void CloseReceiveFile() override;
    void AbortTransfer() override;
    bool HoldsInput() const override { return inBuffer_.Holds(); }
    std::string TakeLeftInput() override;

    // --- Settings -----------------------------------------------------------------------
    // 0 (off) or up to 1024; above sets 8904.
    void SetLongPacketLength(uint16_t n);
    // 0 (off) or up to 27; above sets 8904.
    void SetWindowSize(uint16_t n);
    void SetPadding(uint8_t padChar, uint8_t padCount);
    void SetParameters(const TKermitParameters& p);
    const TKermitParameters& Parameters() const { return own_; }
    // Up to 92; above sets 8904 and changes nothing.
    void SetMaxPacket(uint8_t n);
    void SetTime(uint8_t seconds) { own_.time = seconds; }
    // 1, 2 or 5 (the base's check types); others set 8904 and give 1.
    void SetCheckType(int16_t type);
    // Long packets agreed: their length; else 0.
    uint16_t GetLongPackets() const { return longAgreed_ ? sendLong_ : 0; }

    // --- State for the window and tests -----------------------------------------------
    int16_t State() const { return state_; }
    const TKermitParameters& Partner() const { return partner_; }
    uint8_t WindowSize() const { return windowSize_; }
    bool Negotiated() const { return negotiated_; }
    bool LongAgreed() const { return longAgreed_; }
    const TKermitQuoting& SendQuoting() const { return sendQuoting_; }
    const TKermitQuoting& ReceiveQuoting() const { return receiveQuoting_; }
    // The check type agreed ('1' to '3').
    uint8_t AgreedCheck() const { return chkt_; }

private:
    struct TSlot {
        bool used = false;
        bool done = false; // acknowledged (sending) or received (receiving)
        uint16_t length = 0;
        uint8_t seq = 0;
        uint8_t retries = 0;
    };

    // --- Packets ------------------------------------------------------------------------
    int CheckLength() const;
    void SendPacket(uint8_t type, uint8_t seq, const uint8_t* data, size_t count);
    void SendAck(uint8_t seq, const uint8_t* data = nullptr, size_t count = 0);
    void SendNak(uint8_t seq);
    void SendErrorPacket(const char* text);
    void SendInitPacket(uint8_t type, uint8_t seq, const TKermitParameters& p);
    // Reads the header, then the data, while bytes are ready: 9937/9941 complete, 9938/
    // 9942 incomplete, 9915 bad.
    uint16_t ReadPacketHeader();
    uint16_t ReadPacketData();
    bool NextByte(uint8_t& byte);
    void ResetReader() { headerState_ = 0; }
    // The largest data field a packet to the partner may have, and the largest we take.
    size_t SendCapacity() const;
    size_t ReceiveLimit(bool extended) const;
    void NegotiateKermitParameters(bool receiver);
    void SizeWindow();

    // --- Step skeleton ------------------------------------------------------------------
    int16_t Step(bool sending);
    // The retry check of a time-out or a bad packet: true when the errors are exhausted.
    bool RetryExhausted();
    // Reads a packet's header or data: 0 nothing yet, 1 complete, 2 error (another try),
    // 3 errors exhausted.
    int ReadPacket(bool header);
    // An E packet came in: the partner ended the transfer.
    bool IsPartnerError();
    // The error ends: a status, and an E packet unless one crossed already.
    void EndWithError();

    // --- Send machine -------------------------------------------------------------------
    int16_t RunSendState();
    int16_t SendStateRead(bool header, int16_t complete, int16_t again);
    int16_t SendStateInit();
    int16_t SendStateInitAnswer();
    int16_t SendStateOpenFile();
    int16_t SendStateFileHeader();
    int16_t SendStateFileAnswer();
    int16_t SendStateEncode();
    int16_t SendStateSlot();
    int16_t SendStateDataHeader();
    int16_t SendStateDataAnswer();
    int16_t SendStateEof();
    int16_t SendStateEofAnswer();
    int16_t SendStateBreak();
    int16_t SendStateBreakAnswer();
    int16_t SendStateDone();
    int16_t SendStateAbortWait();
    int16_t SendStateErrorEnd();
    // Counters, the next name, the file opened and its first block read; false when
    // there is none or it failed (status set).
    bool OpenNextFile();
    // The slot of a sequence in the send window, or -1.
    int SendSlotOf(uint8_t seq) const;
    void SlideSendWindow();
    void ResendOldest();
    bool MoreToEncode() const;
    // Reads an answer's data: true when a packet other than E is there; otherwise the
    // state is kept (nothing yet), again (a read error) or the error end.
    bool ReadAnswer(int16_t again);
    // A wrong answer: the retry check, then again or the error end.
    void RetryOr(int16_t again);

    // --- Receive machine ----------------------------------------------------------------
    int16_t RunReceiveState();
    int16_t RecvStateStart();
    int16_t RecvStateInit();
    int16_t RecvStateFile();
    int16_t RecvStateData();
    int16_t RecvStateDone();
    int16_t RecvStateAbortWait();
    int16_t RecvStateErrorEnd();
    // The header state reads a header, the state after it the data (see ReadPacket).
    int ReadWholePacket(int16_t headerState);
    // A whole packet (true); a read error is answered with a NAK for nakSeq.
    bool ReadOrNak(int16_t headerState, uint8_t nakSeq);
    // A repeated packet whose answer was lost: answered again, within the retries.
    void AckRepeated();
    void AnswerSendInit();
    void AnswerOther();
    void TakeFileHeader();
    // A D packet into the window; false when a write failed.
    bool TakeData();
    // Writes the received slots from the oldest on; false when a write failed.
    bool WriteReceivedSlots();
    bool WindowHasGap() const;
    void EndOfFile();

    TKermitParameters own_;
    TKermitParameters partner_;
    // What we send is prefixed with our QCTL, what we receive with the partner's.
    TKermitQuoting sendQuoting_;
    TKermitQuoting receiveQuoting_;
    uint8_t chkt_ = '1';
    bool errorSent_ = false;   // an E packet went out (or came in): the end sends none
    bool eventRaised_ = false; // the file's end event was raised already
    uint16_t sendLong_ = 0;    // long packet length toward the partner
    bool longAgreed_ = false;
    bool negotiated_ = false;
    bool receivingFile_ = false;
    bool fileRefused_ = false;
    bool fileTimerRunning_ = false;
    int16_t state_ = 0;
    TTickTimer timer_;
    uint16_t savedStatus_ = 0;

    // The reader.
    int16_t headerState_ = 0;
    bool extended_ = false;
    uint32_t headerSum_ = 0;
    int32_t length_ = 0;
    uint16_t dataLength_ = 0;
    uint16_t dataRead_ = 0;
    uint8_t checkRead_ = 0;
    uint8_t checkChars_[3] = {};
    TKermitCheck check_;
    uint8_t inSeq_ = 0;
    uint8_t inType_ = 0;
    std::vector<uint8_t> packet_;
    TLineReadAhead inBuffer_;

    // Sending.
    uint8_t seq_ = 0; // sequence of the packet being sent
    std::vector<uint8_t> fileBuffer_;
    uint16_t fileCount_ = 0;
    uint16_t fileIndex_ = 0;
    bool lastBlock_ = false;
    bool headerSent_ = false;
    bool eofSent_ = false;
    bool breakSent_ = false;
    std::vector<uint8_t> outData_;

    // The window: slots in a ring from tail on, data at slot x slot size.
    uint8_t windowSize_ = 1;
    std::vector<TSlot> slots_;
    std::vector<uint8_t> windowBuffer_;
    size_t slotSize_ = 0;
    uint8_t tail_ = 0;    // ring index of the oldest slot
    uint8_t count_ = 0;   // slots in use (sending)
    uint8_t tailSeq_ = 0; // sequence of the oldest slot
    uint8_t current_ = 0; // ring index of the slot to (re)send
    uint8_t nextSeq_ = 0; // receiving: one past the newest sequence seen
    uint8_t lastDataFirst_ = 0;
    std::vector<uint8_t> decodeBuffer_;
};
