// A received fax as the viewer and the printout read it: the file's header and index, and
// one page at a time in memory with the places of its lines, decoded on demand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fax/fax_files.h"

namespace fax {

// An open received-fax file. A file whose header, index or pages do not lie inside it, or
// whose identifier has no end, is not open (Error says why).
class TFaxData {
public:
    explicit TFaxData(const std::string& path);
    bool IsOpen() const { return open_; }
    const std::string& Error() const { return file_.ErrorText(); }
    const TFaxFileHeader& Header() const { return file_.Header(); }
    int PageCount() const { return open_ ? int(file_.Pages().size()) : 0; }
    bool IsFine() const { return file_.IsFine(); }
    bool ReadPage(int page, std::vector<uint8_t>& out);

private:
    TFaxFile file_;
    bool open_ = false;
};

// Where a line's code starts: the byte and the bit after its EOL.
struct TLineStart {
    uint32_t byte = 0;
    uint8_t bit = 0;
};

// One page: its bytes and the start of every line (each EOL opens one; the last EOL, of
// the page's closing RTC, opens none).
class TPageData {
public:
    TPageData() = default;
    TPageData(TFaxData& fax, int page); // a page out of range is empty
    // Indexes a page's code stream.
    explicit TPageData(std::vector<uint8_t> bytes);
    int LineCount() const { return lines_; }
    // Line n into 216 bytes, 1 = white; a line out of range is white and gives false.
    bool GetLine(int n, uint8_t* row) const;

private:
    void Index();

    std::vector<uint8_t> bytes_;
    std::vector<TLineStart> starts_;
    int lines_ = 0;
};

} // namespace fax
