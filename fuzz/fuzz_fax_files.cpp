// Fax files from outside: a received-fax file either opens or is refused, and one that opens
// reads every page within the file; a rasterized fax file reads to its end or a damage.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fax/fax_files.h"
#include "fax/t4_coder.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform/sys/host_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    return FuzzFolder("fax");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (Folder() / "FAXfuzz").string();
    FuzzCheck(hostfs::WriteFileAtomically(path, data, size));

    fax::TFaxFile file;
    if (file.Open(path)) {
        FuzzCheck(file.Pages().size() == size_t(file.Header().pageCount));
        std::vector<uint8_t> page;
        uint8_t row[fax::kT4RowBytes];
        for (size_t i = 0; i < file.Pages().size(); ++i) {
            FuzzCheck(file.ReadPage(i, page));
            FuzzCheck(page.size() == size_t(file.Pages()[i].length));
            FuzzCheck(size_t(file.Pages()[i].offset) + page.size() <= size);
            fax::DecodeT4Line(page, 0, row);
        }
    }
    fax::TFaxFileHeader header;
    FuzzCheck(fax::ReadFaxFileHeader(path, header) ==
              (size >= fax::kFaxHeaderBytes && std::memchr(data + 8, 0, 21) != nullptr));

    fax::TRasterFaxReader raster;
    FuzzCheck(raster.Open(path));
    size_t records = 0;
    for (fax::TRasterRecord r; (r = raster.Next()) != fax::TRasterRecord::kEndOfFile &&
                               r != fax::TRasterRecord::kDamaged;) {
        FuzzCheck(r != fax::TRasterRecord::kLine ||
                  (!raster.Line().empty() && raster.Line().size() <= fax::kT4MaxLineBytes));
        FuzzCheck(++records <= size / 2);
    }
    return 0;
}
