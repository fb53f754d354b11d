// The session engine for class 2 fax modems: the modem runs T.30 and reports the
// negotiation in "+F" lines; the program sends +F commands and moves the page data.
#pragma once
#include "fax/fax_session.h"

namespace fax {

// True when the page's EOLs read least significant bit first (the order the fax files
// keep); false when they read the other way round or none show.
bool PageEolsLsbFirst(std::span<const uint8_t> page);
// Reverses the bits of every byte.
void ReverseBits(std::span<uint8_t> data);

class TClass2Fax : public TAbstractFax {
public:
    TClass2Fax(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
               bool softwareFlow);

    bool InitSend() override;
    bool InitAnswer() override;
    bool BeginSend() override;
    bool EndPageMore() override;
    bool EndPageLast() override;
    bool BeginReceive() override;
    int PostPageStatus() override;
    bool EndReceive() override;

    // One "+F" result line into the engine's fields; other lines change nothing.
    void ParseResponse(std::string_view line);
    int PageTransferStatus() const { return pts_; }
    int HangupStatus() const { return hangup_; }
    int PostPageMessage() const { return fet_; }

protected:
    int SendPage(TRasterFaxReader& file) override;
    bool ReceivePage(std::vector<uint8_t>& page) override;
    void AbortSend() override;

private:
    bool WaitFinal(int seconds = 20);
    std::string LocalIdCommand() const;
    bool EndPage(const char* command);

    int pts_ = -1;
    int hangup_ = -1;
    int fet_ = -1;
};

} // namespace fax
