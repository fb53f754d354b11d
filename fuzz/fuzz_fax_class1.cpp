// Class 1 frames from outside: any frame bytes parse within the frame, only lower the speed,
// and keep scan code and identifier in range; whole sessions on a modem that sends the
// input end with the engine's invariants intact.
#include <cstdint>
#include <string>
#include <vector>

#include "fax/class1_fax.h"
#include "fuzz/fax_modem_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"

namespace {

void CheckEngine(const fax::TClass1Fax& fax, int startSpeed) {
    FuzzCheck(fax.SpeedIndex() >= 0 && fax.SpeedIndex() <= startSpeed);
    FuzzCheck(fax.ScanTimeCode() >= 0 && fax.ScanTimeCode() <= 7);
    FuzzCheck(fax.RemoteId().size() <= fax::kRemoteIdLength);
    FuzzCheck(fax.Resolution() == fax::kFineResolution ||
              fax.Resolution() == fax::kNormalResolution);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    {
        TFuzzFaxModem modem(nullptr, 0);
        fax::TClass1Fax fax(modem.port, 14400, true, "1", false);
        fax.ParseFrame(data, size);
        CheckEngine(fax, 5);
    }
    const std::string path = (FuzzFolder("fax_class1") / "FAXfuzz").string();
    {
        TFuzzFaxModem modem(data, size);
        fax::TClass1Fax fax(modem.port, 9600, true, "5551234", false);
        fax.BeginSend();
        CheckEngine(fax, 3);
    }
    {
        TFuzzFaxModem modem(data, size);
        fax::TClass1Fax fax(modem.port, 9600, true, "5551234", false);
        if (fax.ReceiveFaxFile(path)) {
            fax::TFaxFile file;
            FuzzCheck(file.Open(path));
            FuzzCheck(!file.Pages().empty());
        }
        CheckEngine(fax, 3);
    }
    return 0;
}
