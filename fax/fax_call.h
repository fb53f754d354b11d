// The fax side of a dialed fax call: the engine from detection, before the number is dialed,
// to the end of the call. The dialer's fax hooks are these three steps.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "fax/fax_session.h"

namespace fax {

class TFaxCall {
public:
    enum : int { kReady = 0, kNoFaxModem = 1, kInitFailed = 2 };
    // Detects the fax modem and runs its send initialisation (an engine that fails it goes).
    int Prepare(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
                bool softwareFlow);
    // After the connection: sends the rasterised file with the view showing it; true when
    // the far end confirmed the whole document.
    bool Send(std::unique_ptr<TFaxStatusView> view, std::string_view number, std::string_view name,
              const std::string& rasterPath);
    // Ends the call: the engine hangs up and goes.
    void End() { engine_.reset(); }
    TAbstractFax* Engine() const { return engine_.get(); }

private:
    std::unique_ptr<TAbstractFax> engine_;
};

} // namespace fax
