// The session engine for class 1 fax modems: the modem modulates, the program builds and
// reads the T.30 frames of phases B and D (HDLC at 300 bit/s), trains, checks the training
// and falls back in speed.
#pragma once
#include "fax/fax_session.h"

namespace fax {

// Frame control fields as the modem delivers them, X bit clear.
enum : uint8_t {
    kFcfDis = 0x80,
    kFcfCsi = 0x40,
    kFcfCig = 0x41,
    kFcfTsi = 0x42,
    kFcfDcs = 0x82,
    kFcfCfr = 0x84,
    kFcfFtt = 0x44,
    kFcfMps = 0x4E,
    kFcfEom = 0x8E,
    kFcfEop = 0x2E,
    kFcfMcf = 0x8C,
    kFcfRtp = 0xCC,
    kFcfDcn = 0xFA,
};

// The longest frame kept; a longer one is refused.
inline constexpr size_t kFrameBufferBytes = 256;
// FTT answers the receiver gives before it ends phase B.
inline constexpr int kMaxTrainingRounds = 12;

// The carrier command's modulation code of a speed index.
const char* ModulationCode(int speedIndex);
// Octet 3's minimum scan time bits received, as a class 2 st code.
int ScanCodeOfDisBits(uint8_t octet3);

class TClass1Fax : public TAbstractFax {
public:
    TClass1Fax(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
               bool softwareFlow);

    bool InitSend() override;
    bool InitAnswer() override;
    bool BeginSend() override;
    bool EndPageMore() override;
    bool EndPageLast() override;
    bool BeginReceive() override;
    int PostPageStatus() override;
    bool EndReceive() override;

    // The frame's bytes as sent before DLE doubling: address, control, FCF, information.
    std::vector<uint8_t> BuildFrame(uint8_t fcf, bool notFinal) const;
    // Takes a received frame into the engine; true when the control byte says more follow.
    bool ParseFrame(const uint8_t* frame, size_t length);
    uint8_t LastFrameType() const { return lastFrame_; }
    bool XBit() const { return xBit_; }

protected:
    int SendPage(TRasterFaxReader& file) override;
    bool ReceivePage(std::vector<uint8_t>& page) override;
    void AbortSend() override;

private:
    bool SendFrame(uint8_t fcf, bool notFinal);
    bool ReadFrame(std::vector<uint8_t>& frame);
    bool ReceiveFrame(bool sendFrh);
    bool SetModulation(bool send);
    bool StartReceiveCarrier();
    bool Transmit();
    bool EndPage(uint8_t fcf);

    uint8_t lastFrame_ = 0;
    bool xBit_ = false;
    bool skipToFlag_ = true;
};

} // namespace fax
