// The Xmodem family: 128-byte blocks with a checksum or CRC-16, 1024-byte blocks ("1K")
// and the streaming variant "G" in which the receiver acknowledges nothing. One file per
// run; the receiver is told the file name. Ymodem reuses the block engine.
#pragma once
#include "transfer/abstract_protocol.h"

// Control bytes of the family.
enum : uint8_t {
    kSOH = 0x01,
    kSTX = 0x02,
    kEOT = 0x04,
    kACK = 0x06,
    kBS = 0x08,
    kNAK = 0x15,
    kCAN = 0x18,
    kPadByte = 0x1A,
};

class TXmodem : public TAbstractProtocol {
public:
    TXmodem(TAbstractPort* port, bool oneK, bool streaming, uint16_t options);
    ~TXmodem() override = default;

    void BeginSend() override;
    int16_t StepSend() override;
    void BeginReceive() override;
    int16_t StepReceive() override;
    void UpdateCheck(uint8_t byte) override;
    void SendCheck() override;
    bool VerifyCheck() override;
    void SendAbortSequence() override;
    uint8_t FirstBlockNumber() override { return 1; }
    uint8_t HandshakeChar() override;
    bool ReadHandshake() override;
    bool ReadBlockAck() override;
    void SendBlock(const uint8_t* buffer) override;
    void SendEot(bool first) override;
    void SendResponse(uint8_t character) override;
    void CheckReceivedBlock(uint8_t* buffer, uint16_t& count, uint8_t& answer) override;

    // 1024 or 128-byte blocks (and the protocol number that goes with them).
    void SetOneK(bool oneK);
    bool OneK() const { return oneK_ != 0; }
    bool Streaming() const { return g_ != 0; }
    // Ticks allowed for an answer once a block or an EOT has left.
    void SetAnswerWait(uint8_t ticks) { answerWait_ = ticks; }
    // The check a receiver asks for first: kCheckSum (NAK) or kCheckCrc16 ('C').
    void SetCheckType(int16_t type) { checkType_ = type; }
    int16_t State() const { return state_; }

    // Ticks of quiet that end the purge of a damaged block, and the longest purge.
    static constexpr int32_t kPurgeQuietTicks = 9;
    static constexpr int32_t kPurgeLimitTicks = 1092;
    // After a Cancel: the quiet that lets the abort sequence go out again, and the longest
    // wait for it.
    static constexpr int32_t kAbortQuietTicks = 18;
    static constexpr int32_t kAbortLimitTicks = 91;

protected:
    // The sender's EOT answer: true when the transfer has ended (9908 or 9902 set).
    bool ReadEotAck();
    // Acknowledges the end of a file.
    void AckEot();
    // Ends the machine with the status as it stands now.
    void EndSend();
    void EndReceive();
    // Starts the purge of a damaged block: input is thrown away until the line is quiet,
    // then NAK.
    void StartPurge();
    // The receive machine's block start, shared with the Ymodem header: true when a
    // header byte (SOH or STX) was found; sets the block size.
    enum TBlockStart { kStartNone, kStartBlock, kStartEot, kStartCancel, kStartGarbage };
    TBlockStart ScanBlockStart();
    // The step prologue: a Cancel pressed ends the machine (true); else a due refresh.
    // A Cancel pressed: the abort sequence is sent again once the line is quiet, since a
    // peer that throws its input away after a block never saw the first one.
    bool CheckCancel();
    void StartAbortRepeat();
    // Reads and drops input; true once the line was quiet (or the wait ran out) and the
    // abort sequence went out again.
    bool AbortRepeatDone();
    // The states of the machines, one method each; the step's result, or kStepByState
    // when the state reached tells it.
    int16_t RunSendState();
    int16_t RunRecvState();
    int16_t StateSendStart();
    int16_t StateSendHandshake();
    int16_t StateSendRead();
    int16_t StateSendRoom();
    int16_t StateSendBlock();
    int16_t StateSendDrain();
    int16_t StateSendAnswer();
    int16_t StateSendFlush();
    int16_t StateSendEot();
    int16_t StateSendEotAgain();
    int16_t StateSendEotAnswer();
    int16_t StateSendAbortQuiet();
    int16_t StateSendEnd();
    int16_t StateSendDone();
    int16_t StateRecvStart();
    int16_t StateRecvWait();
    int16_t StateRecvBlockStart();
    int16_t StateRecvCollect();
    int16_t StateRecvCheck();
    int16_t StateRecvPurge();
    int16_t StateRecvRefused();
    int16_t StateRecvAbortQuiet();
    int16_t StateRecvEnd();
    int16_t StateRecvCleanup();
    int16_t StateRecvDone();
    void StartHandshakeWait();
    // Size of the block being received with its trailer.
    uint16_t FrameLength() const { return uint16_t(blockSize_ + trailer_); }

    uint8_t blockHeader_ = kSOH;
    int16_t oneK_ = 0;
    uint8_t answerWait_ = 91;
    uint8_t errorLimit_ = 5;
    int16_t g_ = 0;
    int16_t firstBlock_ = 0;
    uint16_t streamingEotWait_ = 182;
    uint8_t eotNaks_ = 0;
    uint8_t eotsSeen_ = 0;
    uint8_t cansSeen_ = 0;
    TTickTimer waitTimer_;
    int16_t lastBlock_ = 0;
    std::vector<uint8_t> blockBuffer_;
    uint16_t blockOffset_ = 0;
    uint16_t received_ = 0;
    uint16_t trailer_ = 4;
    uint16_t readCount_ = 0;
    int16_t state_ = 0;
    // Kept across steps: the answer to repeat on time-outs, the status of the last read
    // of the file, the status the end state reports, the purge timers.
    uint8_t answerChar_ = 'C';
    uint16_t readStatus_ = 0;
    uint16_t endStatus_ = 0;
    int64_t blockStart_ = 0;
    TTickTimer purgeTimer_;
    TTickTimer purgeLimit_;
    int16_t purgeReturn_ = 14;
    bool cancelled_ = false;  // the user pressed Cancel: the abort goes out twice
    int16_t abortReturn_ = 0; // the end state after the repeated abort
};
