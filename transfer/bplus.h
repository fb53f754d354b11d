// CIS B+ (protocol 9): the host drives the transfer. After the transport parameters are
// exchanged, the host's T packet says whether we download or upload and which file. A
// download of a file that is already here resumes (the host is told the local length and
// check); a send-ahead window of two packets; picture data that arrives without a T packet
// is saved as "CIS00000.GIF" and shown while it arrives. One polled machine serves both
// StepSend and StepReceive: the direction is the host's choice.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/abstract_protocol.h"

// Asked before a file the host wants is sent: path holds the file the host named (made a
// path here); the answer may change it. False declines, and the host is told so.
using TConfirmUploadCallback = bool (*)(TAbstractProtocol& protocol, std::string& path);

// The host's file name as a path here: '\' becomes '/', a drive is dropped, a relative
// name is taken inside folder. Empty when nothing of a name is left.
std::string HostUploadPath(std::string_view hostName, std::string_view folder);

class TBPlus : public TAbstractProtocol {
public:
    // The largest data field of a packet, and the received packet with its type byte.
    static constexpr size_t kMaxData = 1032;
    static constexpr size_t kSlotCount = 3;

    TBPlus(TAbstractPort* port, uint16_t options);

    void BeginSend() override;
    int16_t StepSend() override { return Step(); }
    void BeginReceive() override;
    int16_t StepReceive() override { return Step(); }
    void UpdateCheck(uint8_t byte) override;
    void SendAbortSequence() override;
    void OpenReceiveFile() override;

    void SetResumeAllowed(bool allowed) { resumeAllowed_ = allowed; }
    void SetUploadConfirm(TConfirmUploadCallback confirm) { confirmUpload_ = confirm; }
    // The folder relative names of files the host asks for are taken in.
    void SetUploadDirectory(std::string_view folder) { uploadDir_ = std::string(folder); }

    // What the status window and the tests read.
    int16_t TransferDirection() const { return bpDirection_; }
    bool PictureMode() const { return pictureMode_; }
    bool Resuming() const { return resuming_; }
    uint16_t WindowSize() const { return window_; }
    bool CrcAgreed() const { return crc_; }
    // The block size code offered at a line speed of cps characters a second.
    static uint8_t OfferedBlockCode(int32_t cps);

private:
    enum : int16_t { kPacketWaiting = 0, kPacketComplete = 1, kPacketFailed = 2 };
    enum : int16_t { kAckWaiting = 0, kAckDone = 1, kAckFailed = 2 };
    enum : int16_t { kUpload = 0, kDownload = 1, kNone = 2 };
    enum : int16_t {
        kStart = 0,
        kAwaitDle = 2,
        kFirstPacket = 3,
        kPlusAck = 4,
        kDownloadOpen = 5,
        kResumeCheck = 6,
        kResumeAck = 7,
        kDownloadData = 8,
        kPictureEnd = 9,
        kUploadOpen = 10,
        kUploadRead = 11,
        kUploadRoom = 12,
        kUploadQueue = 13,
        kUploadWindow = 14,
        kUploadDrain = 15,
        kErrorEnd = 16,
        kErrorDrain = 17,
        kClose = 18,
        kFinished = 19,
    };
    struct TSlot {
        uint8_t sequence = 0;
        uint16_t length = 0; // data bytes after the type
        uint8_t type = 0;
        // How it went out first, so that a resend is the same packet.
        bool crc = false;
        bool allControls = false;
        std::array<uint8_t, kMaxData> data{};
    };

    int16_t Step();
    int16_t RunState();
    void Reset();
    void SetStatus(uint16_t status);

    // The line.
    bool ReadByte(uint8_t& byte);
    void Put(uint8_t byte);
    void Flush();
    void SendQuoted(uint8_t byte, bool allControls = false);
    void SendPacketFromSlot(size_t slot);
    void QueuePacket(uint16_t length);
    void SendAck();
    void SendNak();
    void SendFailure(std::string_view text);
    void BuildQuoteTable(const uint8_t* hostSet);
    TSlot& NextSlot() { return slots_[nextSlot_]; }
    void FillNextSlot(uint8_t type, std::string_view data);

    // Readers.
    void RestartTimer();
    void StartPacketRead(int16_t state);
    int16_t ReadPacket();
    int16_t PacketError();
    bool AcceptPacket();
    void StartAckRead();
    int16_t ReadAcknowledge();
    int16_t AckDigit(uint8_t digit);
    void Acknowledged(size_t count);
    // The next packet: the one the ACK reader already took, else from the line.
    int16_t NextPacket();

    // Packet handling.
    void TakeTransportParameters();
    int16_t FirstPacket();
    int16_t TransferPacket();
    void StartPicture();
    void ShowExistingPicture();
    int16_t DownloadPacket();
    bool WriteData();
    void Fail(uint16_t status, std::string_view failure, int16_t next);

    int16_t StateStart();
    int16_t StateAwaitDle();
    int16_t StateFirstPacket();
    int16_t StatePlusAck();
    int16_t StateDownloadOpen();
    int16_t StateResumeCheck();
    int16_t StateAckWait(int16_t next, int16_t failed);
    int16_t StateDownloadData();
    int16_t StatePictureEnd();
    int16_t StateUploadOpen();
    int16_t StateUploadRead();
    int16_t StateUploadRoom();
    int16_t StateUploadQueue();
    int16_t StateUploadWindow();
    int16_t StateErrorEnd();
    int16_t StateClose();

    bool dlePending_ = false;
    std::array<uint8_t, 256> quoteTable_{};
    int16_t bpDirection_ = kNone;
    // The host's transport parameters: window, receive window, block size code, check
    // method, two bytes, quote set, three flag bytes.
    std::array<uint8_t, 17> hostParams_{};
    bool hostQuoteSet_ = false;
    bool crc_ = false;
    uint8_t blockCode_ = 4;
    uint16_t receivedLength_ = 0; // type included
    std::array<uint8_t, kMaxData + 1> received_{};
    std::array<TSlot, kSlotCount> slots_{};
    uint8_t sequence_ = 0;
    size_t oldestSlot_ = 0;
    size_t nextSlot_ = 0;
    uint16_t window_ = 1;
    uint16_t outstanding_ = 0;
    uint16_t resendCount_ = 0;
    uint16_t savedStatus_ = 0;
    int16_t packetState_ = 1;
    int16_t ackState_ = 0;
    bool endOfFile_ = false;
    uint8_t receivedSequence_ = 0;
    uint16_t receivedCount_ = 0;
    bool overlong_ = false;
    int16_t state_ = kStart;
    TTickTimer timer_;
    TTickTimer keepAlive_;
    uint8_t lastAckDigit_ = 0;
    // The answer a resynchronisation found: 0 none, a digit or 'B'.
    uint8_t resyncAnswer_ = 0;
    bool resendPending_ = false;
    bool nakSent_ = false;
    bool aborting_ = false;
    bool packetWaiting_ = false;
    bool resumeAllowed_ = false;
    bool resuming_ = false;
    bool existingShown_ = false; // the resumed picture's old part went to its view
    bool tcSent_ = false;
    bool pictureMode_ = false;
    // Packets queued now quote every control byte (our "+").
    bool quoteAll_ = false;
    // The existing file's check while a resume is prepared.
    std::FILE* checkFile_ = nullptr;
    std::string out_; // bytes waiting for room in the transmit queue
    std::string uploadDir_;
    TConfirmUploadCallback confirmUpload_ = nullptr;

public:
    ~TBPlus() override;
};
