// Class 2 result lines from outside: any line keeps speed, fine flag and scan code in their
// tables; a receive session on a modem that sends the input ends, and a fax it reports is a
// file that opens with a page.
#include <cstdint>
#include <string>
#include <string_view>

#include "fax/class2_fax.h"
#include "fuzz/fax_modem_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"

namespace {

void CheckEngine(const fax::TClass2Fax& fax, int startSpeed) {
    FuzzCheck(fax.SpeedIndex() >= 0 && fax.SpeedIndex() <= startSpeed);
    FuzzCheck(fax.ScanTimeCode() >= 0 && fax.ScanTimeCode() <= 7);
    FuzzCheck(fax.RemoteId().size() <= fax::kRemoteIdLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        TFuzzFaxModem modem(nullptr, 0);
        fax::TClass2Fax fax(modem.port, 14400, true, "1", false);
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            fax.ParseResponse(
                text.substr(start, end == std::string_view::npos ? end : end - start));
            CheckEngine(fax, 5);
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }
    const std::string path = (FuzzFolder("fax_class2") / "FAXfuzz").string();
    {
        TFuzzFaxModem modem(data, size);
        fax::TClass2Fax fax(modem.port, 9600, false, "5551234", false);
        if (fax.ReceiveFaxFile(path)) {
            fax::TFaxFile file;
            FuzzCheck(file.Open(path));
            FuzzCheck(!file.Pages().empty());
        }
        CheckEngine(fax, 3);
    }
    return 0;
}
