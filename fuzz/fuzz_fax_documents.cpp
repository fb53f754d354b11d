// Text documents with variables and "<<" includes of themselves, of each other and of
// pictures: the rasteriser ends, and its file holds the pages it counted.
#include <fstream>

#include "fuzz/fax_document_fuzz.h"
#include "fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = FuzzFolder("fax_documents");
    // The input is up to three documents separated by NUL bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* names[] = {"main.txt", "part.txt", "pic.bmp"};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = std::min(input.find('\0', start), input.size());
        std::ofstream((dir / names[i]).string(), std::ios::binary)
            << input.substr(std::min(start, input.size()), end - std::min(start, input.size()));
        start = end + 1;
    }
    FuzzRasterize((dir / "main.txt").string(), (dir / "out.fax").string(), size & 1);
    return 0;
}
