// A received page's bytes as the viewer reads them: every EOL indexed, every line decoded
// within the page, a line out of range white.
#include <cstring>
#include <vector>

#include "fax/fax_page_data.h"
#include "fax/t4_coder.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fax::TPageData page(std::vector<uint8_t>(data, data + size));
    // Each line but the last starts after an EOL of at least 12 bits.
    FuzzCheck(page.LineCount() >= 0 && size_t(page.LineCount()) <= size * 8 / 12);
    uint8_t row[fax::kT4RowBytes];
    for (int i = 0; i < page.LineCount(); ++i)
        FuzzCheck(page.GetLine(i, row));
    FuzzCheck(!page.GetLine(page.LineCount(), row));
    for (uint8_t b : row)
        FuzzCheck(b == 0xFF);
    return 0;
}
