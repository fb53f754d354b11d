// Ymodem and Ymodem-G: a batch on the Xmodem block engine. Before each file the sender
// sends block 0 with the file's name, size and date (Unix seconds, octal); an empty
// block 0 ends the batch. The file data moves through the inherited Xmodem machines.
#pragma once
#include "transfer/xmodem.h"

class TYmodem : public TXmodem {
public:
    TYmodem(TAbstractPort* port, bool oneK, bool streaming, uint16_t options);

    void BeginSend() override;
    int16_t StepSend() override;
    void BeginReceive() override;
    int16_t StepReceive() override;

    int16_t BatchState() const { return batchState_; }
    // Block 0 for a file: name (and extension; the path with kOptionSendPath), NUL, size in
    // decimal, a blank and the date as 12 octal digits when known. Returns the bytes used
    // with the terminating NUL (the caller picks a 128 or 1024-byte block).
    static size_t BuildHeader(uint8_t* header, size_t size, std::string_view name, int64_t length,
                              int64_t unixTime);
    // The fields of a received block 0.
    struct THeader {
        std::string name;
        std::string size;
        std::string date;
    };
    static THeader SplitHeader(const uint8_t* header, size_t size);

private:
    // Takes a received header apart into the file fields; false refuses the batch.
    bool TakeHeaderApart();
    // Sends the end-of-batch block (block 0, empty) and waits for its answer.
    void SendEndBlock();
    // An end block not acknowledged: sent again, or the batch fails beyond the tries.
    void EndBlockError();

    // One method per state of the batch machines (see TXmodem).
    int16_t RunSendState();
    int16_t RunReceiveState();
    int16_t StateBatchStart();
    int16_t StateBatchHandshake();
    int16_t StateBatchHeader();
    int16_t StateBatchSendHeader();
    int16_t StateBatchDrain();
    int16_t StateBatchHeaderAnswer();
    int16_t StateBatchPrepareData();
    int16_t StateBatchData();
    int16_t StateBatchEnd();
    int16_t StateBatchSendAbortQuiet();
    int16_t StateBatchEndDrain();
    int16_t StateBatchEndAnswer();
    int16_t StateBatchFinish();
    int16_t StateBatchSendDone();
    int16_t StateBatchNextHeader();
    int16_t StateBatchPause();
    int16_t StateBatchWait();
    int16_t StateBatchBlockStart();
    int16_t StateBatchCollect();
    int16_t StateBatchCheckHeader();
    int16_t StateBatchStartData();
    int16_t StateBatchReceiveData();
    int16_t StateBatchReceiveEnd();
    int16_t StateBatchAbortQuiet();
    int16_t StateBatchReceiveDone();
    // Ends the batch with a status; the handshake wait and a header's error count.
    void FailSend(uint16_t status);
    void StartBatchHandshakeWait();
    void HeaderError();
    void FailReceive(uint16_t status);
    // True when the errors ended the batch.
    bool TimeoutError();

    int16_t batchState_ = 0;
    char nameBuffer_[kProtoPathSize] = {};
    int64_t headerSize_ = 0;
    bool headerHasSize_ = false;
    int64_t headerDate_ = 0;
    int16_t headerSent_ = 0;
    std::vector<uint8_t> headerBuffer_;
    int filesReceived_ = 0;
};
