#include "fax/fax_call.h"

#include "fax/fax_answer.h"

namespace fax {

int TFaxCall::Prepare(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
                      bool softwareFlow) {
    engine_ = DetectFaxModem(port, maxSpeed, fine, localId, softwareFlow);
    if (!engine_)
        return kNoFaxModem;
    if (!engine_->InitSend()) {
        engine_.reset();
        return kInitFailed;
    }
    return kReady;
}

bool TFaxCall::Send(std::unique_ptr<TFaxStatusView> view, std::string_view number,
                    std::string_view name, const std::string& rasterPath) {
    if (!engine_)
        return false;
    engine_->SetStatusDialog(std::move(view));
    engine_->SetDestination(name, number);
    return engine_->SendFaxFile(rasterPath) == 0;
}

} // namespace fax
