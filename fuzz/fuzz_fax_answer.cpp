// Detection and answer lines from outside: whatever the modem says, detection makes a class
// 1 or 2 engine or none, and answering ends, leaving a file only when it reports a fax.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fax/fax_answer.h"
#include "fuzz/fax_modem_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform/sys/host_files.h"

namespace {

class TQuietHost : public fax::TFaxAnswerHost {
public:
    void MessageBox(uint16_t) override {}
    std::unique_ptr<fax::TFaxStatusView> CreateReceiveStatus() override { return nullptr; }
    bool SoftwareFlow() override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    TFuzzFaxModem modem(data, size);
    TQuietHost host;
    const std::string path = fax::ReserveReceivedFaxFile((FuzzFolder("fax_answer")).string());
    FuzzCheck(!path.empty());
    const bool received = fax::AnswerFaxCall(host, modem.port, nullptr, path, "Acme");
    if (received)
        FuzzCheck(hostfs::FileExists(path));
    if (hostfs::FileExists(path)) {
        fax::TFaxFileHeader header;
        FuzzCheck(fax::ReadFaxFileHeader(path, header));
        std::remove(path.c_str());
    }
    return 0;
}
