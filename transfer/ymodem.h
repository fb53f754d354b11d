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

    int16_t batchState_ = 0;
    char nameBuffer_[kProtoPathSize] = {};
    int64_t headerSize_ = 0;
    bool headerHasSize_ = false;
    int64_t headerDate_ = 0;
    int16_t headerSent_ = 0;
    std::vector<uint8_t> headerBuffer_;
    uint16_t innerResult_ = 0;
    int filesReceived_ = 0;
};
