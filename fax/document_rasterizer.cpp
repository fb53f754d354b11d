/*
 * Turns an optional cover and a document into coded fax lines, in small steps so that the caller
 * can show progress. The same steps run twice: a counting pass adds up lines and pages, then a
 * drawing pass writes them, with the page total now known for the headers. Open documents form a
 * stack whose top handles one line per step, and an included document is pushed above the one that
 * names it. Both passes must reserve the same lines through ReserveLines, or the page breaks and
 * the percentage no longer agree. Rasterize is called until it returns 0.
 */
#include "fax/document_rasterizer.h"

#include <algorithm>
#include <cstring>

#include "app/res_strings.h"
#include "fax/picture_documents.h"
#include "fax/t4_coder.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"

namespace fax {

namespace {

constexpr uint16_t kStrPageOfPages = 901;
constexpr int kMaxTextLine = 255;
constexpr std::array<int, 8> kTabStops = {0, 200, 400, 600, 800, 1000, 1200, 1400};

// The resource text is the printf format and must take two ints, the page and then the total. The
// result is cut at 299 characters.
std::string FormatPageOf(int page, int pages) {
    char text[300];
    std::snprintf(text, sizeof text, LoadResString(kStrPageOfPages), page, pages);
    return text;
}

// The header's texts come from the settings and the clock, in the window system's set.
std::string SettingsTextToUtf8(const std::string& text) {
    return IsValidUtf8(text) ? text : AnsiToUtf8(text);
}

} // namespace

std::string& TFaxVariables::operator[](std::string_view name) {
    for (int i = 0; i < kCount; ++i)
        if (kNames[size_t(i)] == name)
            return values[size_t(i)];
    // An unknown name yields a shared scratch string that is emptied on each such call, so what is
    // stored in it is lost.
    static std::string none;
    none.clear();
    return none;
}

// Replaces each @NAME@ by its value; values are not searched for further variables. With pages at
// 3 and x not a variable, "a@x@PAGES@" gives "a@x3": the first "@" is copied as text and the
// search resumes at "x", so that the second one can open PAGES. An "@" without a partner is copied
// with the rest of the line.
std::string ExpandVariables(std::string_view line, const TFaxVariables& vars, int pages) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        const size_t at = line.find('@', i);
        if (at == std::string_view::npos) {
            out.append(line.substr(i));
            break;
        }
        out.append(line.substr(i, at - i));
        const size_t close = line.find('@', at + 1);
        if (close == std::string_view::npos) {
            out.append(line.substr(at));
            break;
        }
        const std::string_view name = line.substr(at + 1, close - at - 1);
        bool known = false;
        for (int v = 0; v < TFaxVariables::kCount && !known; ++v) {
            if (TFaxVariables::kNames[size_t(v)] == name) {
                out.append(vars.values[size_t(v)]);
                known = true;
            }
        }
        if (!known && name == "PAGES") {
            out.append(std::to_string(pages));
            known = true;
        }
        if (known) {
            i = close + 1;
        } else {
            // The second "@" may open a variable of its own.
            out.push_back('@');
            i = at + 1;
        }
    }
    return out;
}

// Valid UTF-8, which includes plain ASCII, passes unchanged. Other text is taken as OEM
// characters, converted directly for an OEM font and by way of the ANSI set for the others.
std::string DocumentTextToUtf8(std::string_view line, bool oemFont) {
    if (IsValidUtf8(line))
        return std::string(line);
    if (oemFont)
        return Cp437ToUtf8(line);
    std::string ansi(line);
    OemToAnsiBuff(ansi.data(), ansi.data(), ansi.size());
    return AnsiToUtf8(ansi);
}

// Splits off the path and an optional scale: "my pic.bmp" in quotes followed by 2 gives that path
// at scale 2. The first 2 or 3 found after the path counts, whatever stands around it; without one
// the default scale stays. A quote that is not closed runs to the end of the text, and blank text
// gives an empty path.
TDocumentName ParseDocumentName(std::string_view text, const std::string& folder) {
    TDocumentName doc;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return doc;
    std::string_view rest;
    if (text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        const size_t end = close == std::string_view::npos ? text.size() : close;
        doc.path = std::string(text.substr(i + 1, end - i - 1));
        rest = close == std::string_view::npos ? std::string_view{} : text.substr(close + 1);
    } else {
        const size_t end = std::min(text.find(' ', i), text.size());
        doc.path = std::string(text.substr(i, end - i));
        rest = text.substr(end);
    }
    for (char c : rest) {
        if (c == '2' || c == '3') {
            doc.scale = c - '0';
            break;
        }
    }
    // A relative name is resolved against the folder of the including document.
    if (!doc.path.empty() && doc.path[0] != '/' && !folder.empty())
        doc.path = hostfs::JoinPath(folder, doc.path);
    return doc;
}

// --- TFaxRasterizer ---

TFaxRasterizer::TFaxRasterizer(const std::string& cover, const std::string& document,
                               std::string output, const TFaxVariables& vars, TFaxFontSpec& font,
                               bool fine, TFaxTextSurfaceFactory& surfaces)
    : writer_(std::move(output)), vars_(vars), surfaces_(surfaces), fine_(fine) {
    if (!cover.empty())
        documents_.push_back(cover);
    // Pushed unconditionally, so documents_[0] exists for StartDocuments even without a cover.
    documents_.push_back(document);
    // The caller's font is changed as well. Fine mode doubles the height and not the width, so a
    // page still holds 66 text lines: 66 * 16 = 1056 rows, or 66 * 32 = 2112.
    font.height = fine ? 32 : 16;
    font.width = 16;
    font_ = font;
    linesPerPage_ = 66 * font_.height;
    TFaxFontSpec headerFont;
    headerFont.face = "Arial";
    headerFont.height = fine ? 24 : 12;
    headerFont.width = 14;
    header_ = surfaces_.Create(headerFont);
    // Must come last, since it lays out the first header and so needs header_ and linesPerPage_.
    StartDocuments();
}

TFaxRasterizer::~TFaxRasterizer() = default;

void TFaxRasterizer::StartDocuments() {
    PageHeader();
    nextDocument_ = 1;
    // The quotes keep a path with blanks in one piece when ParseDocumentName splits it.
    OpenDocument('"' + documents_[0] + '"', {});
}

// Does up to n steps and returns 1 while work remains, 0 once finished. Counting steps draw
// nothing, so ten times as many fit in a call.
int TFaxRasterizer::Rasterize(int n) {
    if (done_)
        return 0;
    const int steps = counting_ ? 10 * n : n;
    for (int i = 0; i < steps; ++i) {
        if (!stack_.empty()) {
            // ProcessLine may push an included document, so the finished one is looked up by its
            // pointer instead of being assumed to be on top.
            TFaxFileProcessor* top = stack_.back().get();
            if (!top->ProcessLine()) {
                auto it = std::find_if(stack_.begin(), stack_.end(),
                                       [top](const auto& p) { return p.get() == top; });
                stack_.erase(it);
            }
        } else if (nextDocument_ < documents_.size()) {
            EndPage(true);
            ++page_;
            PageHeader();
            OpenDocument('"' + documents_[nextDocument_++] + '"', {});
        } else if (!counting_) {
            EndPage(false);
            Finish();
            return 0;
        } else {
            // The last page's fill counts as well, so that the percentage ends at 100.
            EndPage(false);
            // The last page number of the counting pass is the total; everything then starts again
            // at page 1 for drawing.
            totalPages_ = page_;
            page_ = 1;
            counting_ = false;
            StartDocuments();
        }
    }
    return 1;
}

void TFaxRasterizer::Finish() {
    // Set on failure too, so that Rasterize stops; output that failed is not committed.
    done_ = true;
    if (failed_)
        return;
    if (!writer_.Commit()) {
        failed_ = true;
        error_ = writer_.ErrorText();
    }
}

int TFaxRasterizer::GetPercentDone() const {
    if (counting_ || totalLines_ <= 0)
        return 0;
    // The product is taken in 64 bits so that long documents do not overflow: 500 of 2000 lines
    // gives 25.
    return int(std::min<int64_t>(100, int64_t(linesWritten_) * 100 / totalLines_));
}

void TFaxRasterizer::WriteLine(const uint8_t* row) {
    uint8_t coded[kT4LineBufferBytes];
    const uint16_t n = EncodeT4Line(row, coded);
    // The first error text is kept. Lines go on being counted after a failure, so the layout still
    // runs to its end.
    if (!writer_.WriteLine(coded, n) && !failed_) {
        failed_ = true;
        error_ = "A coded line does not fit a line record.";
    }
    ++linesWritten_;
    ++linesUsed_;
}

void TFaxRasterizer::WriteBlankLines(int n) {
    static const uint8_t white[kT4RowBytes] = {};
    // A count of zero or less writes nothing, which EndPage relies on when a page has run past its
    // length.
    for (int i = 0; i < n; ++i)
        WriteLine(white);
}

// Called before an item of n rows is written, so that it is not split between pages: with 1050 of
// 1056 rows used, 16 more start a new page. An empty page takes the item whatever its height,
// which also keeps the header's own reservation from starting another page.
void TFaxRasterizer::ReserveLines(int n) {
    if (counting_)
        totalLines_ += n;
    if (linesUsed_ > 0 && linesUsed_ + n > linesPerPage_) {
        EndPage(true);
        ++page_;
        PageHeader();
    }
    // When drawing, WriteLine advances this count instead; doing both would count each row twice.
    if (counting_)
        linesUsed_ += n;
}

void TFaxRasterizer::EndPage(bool pageEnd) {
    // A page with content below its header is filled with white to full length; the counting pass
    // adds the same number of rows to the total.
    if (linesUsed_ > headerLines_) {
        const int fill = linesPerPage_ - linesUsed_;
        if (counting_)
            totalLines_ += std::max(0, fill);
        else
            WriteBlankLines(fill);
    }
    // A page of its header alone is left short, but the next page still starts empty.
    linesUsed_ = 0;
    headerLines_ = 0;
    if (pageEnd && !counting_)
        writer_.EndPage();
}

void TFaxRasterizer::PageHeader() {
    const int blank = fine_ ? 16 : 8;
    const int h = header_->Height();
    // Reserved as it is written, in both passes, so that the page count holds.
    ReserveLines(blank + h + blank);
    if (!counting_) {
        WriteBlankLines(blank);
        header_->Clear();
        // The indexes are positions in TFaxVariables::kNames, so reordering that table changes
        // what the header shows.
        header_->DrawText(40, SettingsTextToUtf8(vars_.values[4]));
        header_->DrawText(500, SettingsTextToUtf8(vars_.values[5]));
        header_->DrawText(1000, SettingsTextToUtf8(vars_.values[7] + ' ' + vars_.values[8]));
        header_->DrawText(1400, FormatPageOf(page_, totalPages_));
        uint8_t row[kT4RowBytes];
        for (int y = 0; y < h; ++y) {
            header_->ReadRow(y, row);
            WriteLine(row);
        }
        WriteBlankLines(blank);
    }
    // Remembered so that EndPage can tell a page with nothing but a header from one with content.
    headerLines_ = linesUsed_;
}

void TFaxRasterizer::OpenDocument(std::string_view text, const std::string& folder) {
    const TDocumentName doc = ParseDocumentName(text, folder);
    if (doc.path.empty())
        return;
    // An include that would nest too deep or repeat a document being drawn draws nothing.
    if (stack_.size() >= size_t(kMaxIncludeDepth))
        return;
    for (const auto& p : stack_)
        if (!p->Path().empty() && hostfs::SameFile(p->Path(), doc.path))
            return;
    // The extension alone selects the processor, and anything but BMP and PCX is drawn as text.
    // Being pushed on the stack, the document is drawn before the including one goes on.
    const std::string ext = hostfs::ExtensionPart(doc.path);
    if (hostfs::EqualsIgnoringCase(ext, "BMP"))
        stack_.push_back(std::make_unique<TBmpProcessor>(*this, doc.path, doc.scale));
    else if (hostfs::EqualsIgnoringCase(ext, "PCX"))
        stack_.push_back(std::make_unique<TPcxProcessor>(*this, doc.path, doc.scale));
    else
        stack_.push_back(std::make_unique<TTextProcessor>(*this, doc.path));
}

// --- TTextProcessor ---

TTextProcessor::TTextProcessor(TFaxRasterizer& r, const std::string& path)
    : TFaxFileProcessor(r), folder_(hostfs::DirectoryPart(path)),
      surface_(r.Surfaces().Create(r.TextFont())), height_(surface_->Height()) {
    // A file that cannot be read leaves path_ empty and yields no lines, so the first step removes
    // it from the stack.
    open_ = hostfs::FileExists(path) && hostfs::ReadWholeFile(path, text_);
    if (open_)
        path_ = path;
}

bool TTextProcessor::ReadLine(std::string& line) {
    line.clear();
    if (!open_ || pos_ >= text_.size())
        return false;
    // A line ends at LF or CR LF; one longer than 255 characters goes on as the next.
    size_t end = text_.find('\n', pos_);
    size_t next = end == std::string::npos ? text_.size() : end + 1;
    if (end == std::string::npos)
        end = text_.size();
    else if (end > pos_ && text_[end - 1] == '\r')
        --end;
    // Nothing is skipped at such a cut: 300 characters come out as 255 and then 45.
    if (end - pos_ > size_t(kMaxTextLine)) {
        end = pos_ + size_t(kMaxTextLine);
        next = end;
    }
    line.assign(text_, pos_, end - pos_);
    pos_ = next;
    return true;
}

// Handles one line in either pass; false means the document is used up. A line starting with "<<"
// names a document to include and takes no rows itself.
bool TTextProcessor::ProcessLine() {
    std::string line;
    if (!ReadLine(line))
        return false;
    if (line.starts_with("<<")) {
        raster_.OpenDocument(std::string_view(line).substr(2), folder_);
        return true;
    }
    // The height is the same for every line, so the counting pass can stop here without expanding
    // the text.
    raster_.ReserveLines(height_);
    if (raster_.Counting())
        return true;
    // Variables go in before the conversion, so their values are converted together with the line.
    const std::string text = ExpandVariables(line, raster_.Variables(), raster_.TotalPages());
    surface_->Clear();
    surface_->DrawText(32, DocumentTextToUtf8(text, raster_.TextFont().charSet == kOemCharSet),
                       kTabStops);
    uint8_t row[kT4RowBytes];
    for (int y = 0; y < height_; ++y) {
        surface_->ReadRow(y, row);
        raster_.WriteLine(row);
    }
    return true;
}

} // namespace fax
