/*
 * Runs a fax session over a modem that only modulates, so the negotiation frames are built, sent,
 * read and judged here. Outgoing frames pass through BuildFrame and SendFrame; incoming ones pass
 * through ReadFrame and ParseFrame, looped by ReceiveFrame, which leaves the type of the last one
 * in lastFrame_ for its caller to check. ParseFrame also writes what the far end announced into
 * speedIndex_, scanTime_ and the resolution fields, and later frames and carrier commands are made
 * from those. Sending needs InitSend, BeginSend, the page, then EndPageMore or EndPageLast;
 * receiving needs InitAnswer, BeginReceive, ReceivePage and PostPageStatus, with EndReceive last.
 */
#include "fax/class1_fax.h"

#include <algorithm>

#include "ports/abstract_port.h"

namespace fax {
namespace {

constexpr const char* kModulation[kSpeedCount] = {"24", "48", "72", "96", "121", "145"};
// Rate bits of octet 2 offered in a DIS and chosen in a DCS, by speed index.
constexpr uint8_t kDisRateBits[kSpeedCount] = {0x00, 0x08, 0x04, 0x0C, 0x0C, 0x0C};
// Indexes 4 and 5 hold the same bits as index 0. A DIS that carries its rate octet caps the index
// at 3 before BeginSend builds a DCS.
constexpr uint8_t kDcsRateBits[kSpeedCount] = {0x00, 0x08, 0x0C, 0x04, 0x00, 0x00};

// Bits 4 to 6 carry the scan time and are read back by ScanCodeOfDisBits: 10 ms gives 0xA8, whose
// bits make 2, which is code 3 there. A time without a case of its own gets the octet that reads
// back as code 7.
uint8_t DcsScanOctet(int ms) {
    switch (ms) {
    case 0:
        return 0xF8;
    case 5:
        return 0x98;
    case 10:
        return 0xA8;
    case 20:
        return 0x88;
    default:
        return 0xC8;
    }
}

// The far end's offer can lower the index but not raise it: with 0x0C, index 5 becomes 3 and index
// 1 stays 1. Bit 0x04 has to be tested first, as 0x0C contains 0x08 too and would otherwise be
// capped at 1.
int SpeedCapOfDis(uint8_t rateBits, int index) {
    if (rateBits & 0x04)
        return std::min(index, 3);
    if (rateBits & 0x08)
        return std::min(index, 1);
    return 0;
}

// The inverse of kDcsRateBits for indexes 0 to 3; the other bits of the octet are masked off, so
// 0x46 gives 3.
int SpeedOfDcs(uint8_t rateBits) {
    switch (rateBits & 0x0C) {
    case 0x08:
        return 1;
    case 0x0C:
        return 2;
    case 0x04:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// An index outside the table takes the nearest end, so the result is a valid string for any input.
const char* ModulationCode(int speedIndex) {
    return kModulation[std::clamp(speedIndex, 0, kSpeedCount - 1)];
}

int ScanCodeOfDisBits(uint8_t octet3) {
    static constexpr int kCodes[8] = {5, 1, 3, 4, 7, 6, 2, 0};
    return kCodes[(octet3 & 0x70) >> 4];
}

TClass1Fax::TClass1Fax(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
                       bool softwareFlow)
    : TAbstractFax(port, maxSpeed, fine, localId, softwareFlow) {
    modemClass_ = 1;
}

// The final flag is bit 0x10 of the control byte, the same bit ParseFrame returns on. The low bit
// of the FCF is set once a DIS has been received, so a DCS goes out as 0x83 from the station that
// was called to send.
std::vector<uint8_t> TClass1Fax::BuildFrame(uint8_t fcf, bool notFinal) const {
    std::vector<uint8_t> f;
    f.reserve(3 + kRemoteIdLength + 4);
    f.push_back(0xFF);
    f.push_back(uint8_t(notFinal ? 0x03 : 0x13));
    f.push_back(uint8_t(fcf | (xBit_ ? 1 : 0)));
    switch (fcf) {
    case kFcfDis:
        // Bit 0x40 is offered whatever fine_ holds; the resolution of a received page comes from
        // the sender's DCS. At index 5 the octet is 0x0C + 0x02 + 0x40 = 0x4E.
        f.insert(f.end(), {0x00, uint8_t(kDisRateBits[speedIndex_] | 0x02 | 0x40), 0xF8, 0x00});
        break;
    case kFcfDcs:
        f.insert(f.end(), {0x00, uint8_t(kDcsRateBits[speedIndex_] | 0x02 | (fine_ ? 0x40 : 0)),
                           DcsScanOctet(MinimumScanMs(scanTime_, fine_)), 0x00});
        break;
    case kFcfCsi:
    case kFcfTsi: {
        // The identifier goes last character first, after the blanks.
        uint8_t id[kRemoteIdLength];
        // "123" is stored as blanks followed by "321". Characters beyond kRemoteIdLength are left
        // out.
        std::fill(std::begin(id), std::end(id), uint8_t(' '));
        for (size_t i = 0; i < localId_.size() && i < kRemoteIdLength; ++i)
            id[kRemoteIdLength - 1 - i] = uint8_t(localId_[i]);
        f.insert(f.end(), std::begin(id), std::end(id));
        break;
    }
    default:
        break;
    }
    return f;
}

// A false result has two meanings: the frame was the final one, or it was malformed. They differ
// in lastFrame_, which keeps the 0 set by ReadFrame when the frame is malformed. The mask 0xE3
// lets both control bytes, 0x03 and 0x13, through.
bool TClass1Fax::ParseFrame(const uint8_t* frame, size_t length) {
    if (length < 3 || frame[0] != 0xFF || (frame[1] & 0xE3) != 0x03)
        return false;
    lastFrame_ = frame[2] & 0xFE;
    const uint8_t* info = frame + 3;
    const size_t infoLength = length - 3;
    switch (lastFrame_) {
    case kFcfCsi: // CIG too, its X bit cleared
    case kFcfTsi: {
        // Sent last character first: reversed back, as many as arrived.
        const size_t n = std::min(infoLength, kRemoteIdLength);
        remoteId_.assign(reinterpret_cast<const char*>(info), n);
        std::reverse(remoteId_.begin(), remoteId_.end());
        // After the reversal the text starts at the front, so whatever follows a NUL is padding
        // and is cut.
        if (size_t nul = remoteId_.find('\0'); nul != std::string::npos)
            remoteId_.resize(nul);
        ShowRemoteId();
        break;
    }
    case kFcfDis:
        xBit_ = true;
        // Octets are read only if they arrived; a short DIS leaves the earlier settings standing.
        // Fine resolution can be switched off here but not on.
        if (infoLength >= 2) {
            speedIndex_ = SpeedCapOfDis(info[1], speedIndex_);
            if (!(info[1] & 0x40))
                fine_ = false;
        }
        if (infoLength >= 3)
            scanTime_ = ScanCodeOfDisBits(info[2]);
        ShowSpeed();
        break;
    case kFcfDcs:
        if (infoLength >= 2) {
            // Taking the minimum keeps the speed within what this side allowed, even if the DCS
            // names a higher one.
            speedIndex_ = std::min(speedIndex_, SpeedOfDcs(info[1]));
            resolution_ = (info[1] & 0x40) ? kFineResolution : kNormalResolution;
        }
        if (infoLength >= 3)
            scanTime_ = ScanCodeOfDisBits(info[2]);
        ShowSpeed();
        break;
    default:
        break;
    }
    return (frame[1] & 0x10) == 0;
}

// Needs the transmit carrier to be up already. A DLE inside the frame is doubled so that the modem
// does not take it for the DLE ETX that ends the data. The modem answers CONNECT when it expects
// another frame and OK after the final one, which is why notFinal picks the awaited result. A
// missing answer leads to a resend, five attempts in total; a failed write ends at once.
bool TClass1Fax::SendFrame(uint8_t fcf, bool notFinal) {
    const std::vector<uint8_t> frame = BuildFrame(fcf, notFinal);
    std::vector<uint8_t> wire;
    for (uint8_t b : frame) {
        wire.push_back(b);
        if (b == kDle)
            wire.push_back(kDle);
    }
    wire.push_back(kDle);
    wire.push_back(kEtx);
    for (int tries = 0; tries < 5; ++tries) {
        if (!WriteData(wire.data(), wire.size()))
            return false;
        if (WaitResponse(notFinal ? TModemResult::kConnect : TModemResult::kOk, 5))
            return true;
    }
    return false;
}

// Undoes the DLE doubling and stops at DLE ETX or after ten seconds for the whole frame. A DLE
// followed by anything else is dropped together with that byte.
bool TClass1Fax::ReadFrame(std::vector<uint8_t>& frame) {
    lastFrame_ = 0;
    frame.clear();
    bool tooLong = false;
    bool afterDle = false;
    TTickTimer timer;
    timer.StartSeconds(10);
    uint8_t b;
    while (GetByteBefore(timer, b)) {
        // Bytes before the first 0xFF are dropped. The flag is cleared for good by that byte, so
        // later frames are taken from their first byte on.
        if (skipToFlag_) {
            if (b != 0xFF)
                continue;
            skipToFlag_ = false;
        }
        if (afterDle) {
            afterDle = false;
            if (b == kEtx)
                break;
            if (b != kDle)
                continue;
        } else if (b == kDle) {
            afterDle = true;
            continue;
        }
        // An overlong frame is still read to its end, so that its tail is not mistaken for the
        // modem's response or the next frame.
        if (frame.size() < kFrameBufferBytes)
            frame.push_back(b);
        else
            tooLong = true;
    }
    bool ok = WaitResponse(TModemResult::kOk, 5);
    if (tooLong)
        frame.clear();
    return ok && !tooLong;
}

// sendFrh is false when the modem is already receiving, as it is for the first frames after
// dialling. Each frame marked as not final needs a new +FRH: a CSI with control 0x03 is followed
// by another command, and a DIS with 0x13 ends the loop.
bool TClass1Fax::ReceiveFrame(bool sendFrh) {
    if (sendFrh && !SendCommand("AT+FRH=3\r", TModemResult::kConnect, 5))
        return false;
    std::vector<uint8_t> frame;
    for (;;) {
        if (!ReadFrame(frame))
            return false;
        if (!ParseFrame(frame.data(), frame.size()))
            return true;
        if (!SendString("AT+FRH=3\r") || !WaitResponse(TModemResult::kConnect, 5))
            return false;
    }
}

// Index 3 gives AT+FTM=96 for sending and AT+FRM=96 for receiving. When sending, one zero byte
// follows the CONNECT.
bool TClass1Fax::SetModulation(bool send) {
    if (send)
        Delay(5);
    std::string command =
        std::string("AT+F") + (send ? 'T' : 'R') + "M=" + ModulationCode(speedIndex_) + "\r";
    if (!SendCommand(command, TModemResult::kConnect, 5))
        return false;
    return !send || SendByte(0x00);
}

// The wait is short because BeginReceive answers a missing carrier with an FTT and tries again.
bool TClass1Fax::StartReceiveCarrier() {
    std::string command = std::string("AT+FRM=") + ModulationCode(speedIndex_) + "\r";
    return SendString(command) && WaitResponse(TModemResult::kConnect, 2);
}

bool TClass1Fax::InitSend() {
    ResetModem();
    return SendString("AT+FCLASS=1\r") && WaitResponse(TModemResult::kOk, 5);
}

bool TClass1Fax::InitAnswer() {
    ResetModem();
    return SendCommand("AT+FCLASS=1\r", TModemResult::kOk, 5);
}

// Each round sends TSI and DCS, then trains at the current speed. Without a CFR the index drops by
// one and the round repeats, so the DCS announces the new speed; a failure at index 0 gives up.
bool TClass1Fax::BeginSend() {
    if (!ReceiveFrame(false))
        return false;
    for (;;) {
        if (CheckCancel())
            return false;
        if (!SendCommand("AT+FTH=3\r", TModemResult::kConnect, 5) || !SendFrame(kFcfTsi, true) ||
            !SendFrame(kFcfDcs, false))
            return false;
        SendString("AT+FTS=8\r");
        WaitResponse(TModemResult::kOk, 5);
        if (!SetModulation(true))
            return false;
        SetDataFlow(true);
        // The training check: 1.5 s of zeros.
        std::vector<uint8_t> tcf(size_t(SpeedOfIndex(speedIndex_) * 3 / 16 + 1), 0);
        tcf.push_back(kDle);
        tcf.push_back(kEtx);
        if (!WriteData(tcf.data(), tcf.size()) || !WaitResponse(TModemResult::kOk, 20))
            return false;
        if (!SetDataFlow(false))
            return false;
        if (ReceiveFrame(true) && lastFrame_ == kFcfCfr)
            return true;
        if (speedIndex_ == 0)
            return false;
        --speedIndex_;
        ShowSpeed();
    }
}

int TClass1Fax::SendPage(TRasterFaxReader& file) {
    if (!SetModulation(true))
        return kPageError;
    return SendPageData(file);
}

// The post-page command after the page's DLE ETX was taken; true when an answer came (its
// type in LastFrameType).
bool TClass1Fax::EndPage(uint8_t fcf) {
    ShowStatus(kStrFaxWaiting);
    if (!WaitResponse(TModemResult::kOk, 15 + PageLineSeconds())) {
        SetDataFlow(false);
        return false;
    }
    if (!SetDataFlow(false))
        return false;
    Delay(5);
    // The command is repeated with a fresh carrier while no answer can be read, up to six times.
    for (int tries = 0; tries < 6; ++tries) {
        if (!SendCommand("AT+FTH=3\r", TModemResult::kConnect, 5) || !SendFrame(fcf, false))
            return false;
        if (ReceiveFrame(true))
            return true;
    }
    return false;
}

bool TClass1Fax::EndPageMore() {
    return EndPage(kFcfMps) && lastFrame_ == kFcfMcf;
}

bool TClass1Fax::EndPageLast() {
    if (!EndPage(kFcfEop))
        return false;
    // The last page counts only when the receiver took it.
    const bool confirmed = lastFrame_ == kFcfMcf || lastFrame_ == kFcfRtp;
    // The DCN goes out whether or not the page was confirmed, so it is evaluated before the two
    // results are combined.
    const bool ended =
        SendCommand("AT+FTH=3\r", TModemResult::kConnect, 5) && SendFrame(kFcfDcn, false);
    return confirmed && ended;
}

// The results are ignored up to the carrier command, since the session is being given up anyway;
// flow control must be off before commands are sent again.
void TClass1Fax::AbortSend() {
    WaitResponse(TModemResult::kOk, 15);
    SetDataFlow(false);
    if (SendCommand("AT+FTH=3\r", TModemResult::kConnect, 5))
        SendFrame(kFcfDcn, false);
}

// The CSI and DIS go out without +FTH, on the carrier that answering the call has raised. The far
// end's DCS then sets the speed for StartReceiveCarrier, and may set another after each FTT.
bool TClass1Fax::BeginReceive() {
    if (!SendFrame(kFcfCsi, true) || !SendFrame(kFcfDis, false) || !ReceiveFrame(true))
        return false;
    int rounds = 0;
    // One more FTT round, unless the user cancelled or the rounds ran out.
    auto anotherRound = [&] { return !CheckCancel() && ++rounds <= kMaxTrainingRounds; };
    for (;;) {
        while (!StartReceiveCarrier()) {
            if (!anotherRound())
                return false;
            // These bytes have no carriage return: they break off the pending +FRM, and the modem
            // answers OK.
            if (!SendCommand("AT ", TModemResult::kOk, 3) ||
                !SendCommand("AT+FTH=3\r", TModemResult::kConnect, 3) ||
                !SendFrame(kFcfFtt, false) || !ReceiveFrame(true))
                return false;
        }
        // The training check: count the bytes and the zeros among them.
        int total = 0;
        int zeros = 0;
        bool afterDle = false;
        TTickTimer timer;
        timer.StartSeconds(10);
        uint8_t b;
        while (GetByteBefore(timer, b)) {
            ++total;
            if (afterDle) {
                afterDle = false;
                if (b == kEtx)
                    break;
            } else if (b == kDle) {
                afterDle = true;
            } else if (b == 0) {
                ++zeros;
            }
        }
        // The transmit carrier is raised before the training is judged, since the FTT and the CFR
        // both need it.
        if (!WaitResponse(TModemResult::kNoCarrier, 10) || !SendString("AT+FTS=8\r") ||
            !WaitResponse(TModemResult::kOk, 5) || !SendString("AT+FTH=3\r") ||
            !WaitResponse(TModemResult::kConnect, 5))
            return false;
        // Training fails when fewer than three quarters of the bytes are zeros: 1300 of 1800 gives
        // 5400 > 5200 and fails, 1350 gives 5400 > 5400 and passes.
        if (int64_t(total) * 3 > int64_t(zeros) * 4) {
            if (!anotherRound() || !SendFrame(kFcfFtt, false) || !ReceiveFrame(true))
                return false;
            continue;
        }
        return SendFrame(kFcfCfr, false);
    }
}

bool TClass1Fax::ReceivePage(std::vector<uint8_t>& page) {
    page.clear();
    if (!SetModulation(false))
        return false;
    bool whole = ReceivePageData(page);
    // The modem's result is awaited first, so that it is consumed even if the page is not whole.
    return WaitResponse(TModemResult::kNoCarrier, 5) && whole;
}

// Returns 0 when another page follows, 1 after the last page and 3 on an error or another message.
int TClass1Fax::PostPageStatus() {
    if (!ReceiveFrame(true))
        return 3;
    const uint8_t type = lastFrame_;
    if (!SendString("AT+FTH=3\r") || !WaitResponse(TModemResult::kConnect, 5) ||
        !SendFrame(kFcfMcf, false))
        return 3;
    if (type == kFcfEop)
        return 1;
    if (type == kFcfMps || type == kFcfEom)
        return 0;
    return 3;
}

bool TClass1Fax::EndReceive() {
    return ReceiveFrame(true);
}

} // namespace fax
