// BMP pictures from outside: rows read within the file, and a document that draws one
// holds the rows it reserved.
#include <vector>

#include "fax/picture_documents.h"
#include "fuzz/fax_document_fuzz.h"
#include "fuzz/fuzz_folder.h"
#include "platform/sys/host_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = FuzzFolder("fax_bmp");
    const std::string picture = (dir / "in.bmp").string();
    FuzzCheck(hostfs::WriteFileAtomically(picture, data, size));
    fax::TBmpRows rows;
    if (rows.Open(picture)) {
        FuzzCheck(rows.Width() > 0 && rows.Width() <= 1728 && rows.Height() > 0);
        std::vector<uint8_t> grey(size_t(rows.Width()));
        int n = 0;
        while (rows.ReadRow(grey.data()))
            FuzzCheck(++n <= rows.Height());
        // Small pictures only: a large one takes long to dither, not more code.
        if (int64_t(rows.Width()) * rows.Height() <= 200000) {
            FuzzCheck(hostfs::WriteFileAtomically((dir / "doc.txt").string(), "<<in.bmp 2\n"));
            FuzzRasterize((dir / "doc.txt").string(), (dir / "out.fax").string(), size & 1);
        }
    }
    return 0;
}
