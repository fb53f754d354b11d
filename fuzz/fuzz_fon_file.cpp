// DOS phonebooks (.fon) from outside: the record reader on any bytes of any type, and the
// whole conversion of a file into a phonebook that the phonebook then opens.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "ports/fon_convert.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    return FuzzFolder("fon");
}

class TQuietHost : public TFonConvertHost {
public:
    void Error(const std::string&) override {}
    TExistingTarget AskExisting(const std::string&, bool) override {
        return TExistingTarget::kReplace;
    }
    void Begin(const std::string&, const std::string&, const std::string&) override {}
    void Progress(int percent) override { FuzzCheck(percent >= 0 && percent <= 100); }
    void End() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int type = 1; type <= 4; ++type) {
        const TPhoneEntry e = ConvertDosRecord(type, data, size, "device");
        FuzzCheck(CheckPhoneEntry(e) == 0);
        FuzzCheck(e.EMULATION >= 0 && e.EMULATION < kEmulationCount);
        FuzzCheck(e.PROTOCOL >= 0 && e.PROTOCOL < kProtocolCount);
    }
    // The whole file, padded out to the sizes the layouts are told apart by.
    std::string file(reinterpret_cast<const char*>(data), size);
    if (!file.empty()) {
        const uint8_t pick = uint8_t(file[0]) % 4;
        const size_t sizes[] = {23600, 23800, (file.size() + 313) / 314 * 314, file.size()};
        file.resize(std::max<size_t>(sizes[pick], 1), '\0');
    }
    const std::string source = (Folder() / "in.fon").string();
    const std::string target = (Folder() / "out.phn").string();
    std::error_code ec;
    fs::remove(target, ec);
    FuzzCheck(hostfs::WriteFileAtomically(source, file));
    TQuietHost host;
    if (ConvertPhonebook(host, source, target, "device", 0)) {
        TPhoneBook book;
        FuzzCheck(book.OpenPhoneBook(target) == 1);
    }
    return 0;
}
