#include "fax/fax_page_data.h"

#include <array>
#include <bit>
#include <cstring>

#include "fax/t4_coder.h"

namespace fax {

TFaxData::TFaxData(const std::string& path) : open_(file_.Open(path)) {}

bool TFaxData::ReadPage(int page, std::vector<uint8_t>& out) {
    out.clear();
    if (!open_ || page < 0 || page >= PageCount())
        return false;
    return file_.ReadPage(size_t(page), out);
}

TPageData::TPageData(TFaxData& fax, int page) {
    if (fax.ReadPage(page, bytes_))
        Index();
}

TPageData::TPageData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    Index();
}

void TPageData::Index() {
    // Zero bits run on across bytes; eleven or more of them and a 1 are an EOL, and the
    // line starts at the bit after it. Bits go least significant first.
    int zeros = 0;
    for (size_t i = 0; i < bytes_.size(); ++i) {
        const uint8_t b = bytes_[i];
        if (b == 0) {
            zeros += 8;
            continue;
        }
        const int low = std::countr_zero(b);
        if (zeros + low > 10) {
            if (low + 1 == 8)
                starts_.push_back({uint32_t(i + 1), 0});
            else
                starts_.push_back({uint32_t(i), uint8_t(low + 1)});
        }
        // Zeros inside the byte, between its ones, are fewer than eleven.
        zeros = std::countl_zero(b);
    }
    lines_ = starts_.empty() ? 0 : int(starts_.size()) - 1;
}

bool TPageData::GetLine(int n, uint8_t* row) const {
    if (n < 0 || n >= lines_) {
        std::memset(row, 0xFF, kT4RowBytes);
        return false;
    }
    const TLineStart s = starts_[size_t(n)];
    DecodeT4Line(std::span<const uint8_t>(bytes_).subspan(s.byte), s.bit, row);
    return true;
}

} // namespace fax
