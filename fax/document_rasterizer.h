// Turns a fax job's cover page and document into a rasterized fax file: text drawn line by
// line with @-variables replaced and "<<" includes, BMP and PCX pictures dithered, a header
// line on every page. The work goes in small steps, first a counting pass (lines and pages,
// nothing drawn), then the real pass that draws and writes.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fax/fax_files.h"
#include "fax/fax_text_surface.h"

namespace fax {

// TO, TOSYSTEM, TOPHONE, FROM, FROMSYSTEM, FROMPHONE, SUBJECT, DATE, TIME.
struct TFaxVariables {
    static constexpr int kCount = 9;
    static constexpr std::array<std::string_view, kCount> kNames = {
        "TO", "TOSYSTEM", "TOPHONE", "FROM", "FROMSYSTEM", "FROMPHONE", "SUBJECT", "DATE", "TIME"};
    std::array<std::string, kCount> values;
    std::string& operator[](std::string_view name);
};

// The line with @NAME@ of the nine variables replaced and @PAGES@ by pages.
std::string ExpandVariables(std::string_view line, const TFaxVariables& vars, int pages);

// A document line as drawing text: valid UTF-8 as it stands, anything else read as code
// page 437 (through the Windows set unless the font is an OEM one, as it looks there).
std::string DocumentTextToUtf8(std::string_view line, bool oemFont);

// What a "<<" line or a job names: the file, and the picture scale (1 to 3) after it. A
// name in double quotes may hold blanks; a relative name is taken in folder.
struct TDocumentName {
    std::string path;
    int scale = 1;
};
TDocumentName ParseDocumentName(std::string_view text, const std::string& folder);

class TFaxRasterizer;

// One document being drawn; ProcessLine draws its next line (or picture row).
class TFaxFileProcessor {
public:
    explicit TFaxFileProcessor(TFaxRasterizer& r) : raster_(r) {}
    virtual ~TFaxFileProcessor() = default;
    // True while there is more to draw.
    virtual bool ProcessLine() = 0;
    // The document's file, for the include cycle check ("" when it has none).
    const std::string& Path() const { return path_; }

protected:
    TFaxRasterizer& raster_;
    std::string path_;
};

class TFaxRasterizer {
public:
    static constexpr int kMaxIncludeDepth = 8;
    // cover may be empty. The font's height becomes 32 (fine) or 16 pixels and its width
    // 16. Nothing is written to output until the real pass completes the file.
    TFaxRasterizer(const std::string& cover, const std::string& document, std::string output,
                   const TFaxVariables& vars, TFaxFontSpec& font, bool fine,
                   TFaxTextSurfaceFactory& surfaces);
    virtual ~TFaxRasterizer();
    TFaxRasterizer(const TFaxRasterizer&) = delete;
    TFaxRasterizer& operator=(const TFaxRasterizer&) = delete;

    // n steps (ten times as many in the counting pass); 1 while work remains, 0 when done.
    int Rasterize(int n);
    int GetPercentDone() const;
    // After Rasterize returned 0: the file could not be written (nothing left under its
    // name), with the reason.
    bool Failed() const { return failed_; }
    const std::string& ErrorText() const { return error_; }

    // The page machinery the processors use.
    void WriteLine(const uint8_t* row); // 216 bytes, 1 = black
    void WriteBlankLines(int n);
    void ReserveLines(int n);
    void EndPage(bool pageEnd);
    void PageHeader();
    // text: a document name as ParseDocumentName reads it, relative to folder.
    void OpenDocument(std::string_view text, const std::string& folder);

    bool Counting() const { return counting_; }
    bool Fine() const { return fine_; }
    int PageNumber() const { return page_; }
    int TotalPages() const { return totalPages_; }
    int LinesPerPage() const { return linesPerPage_; }
    const TFaxVariables& Variables() const { return vars_; }
    const TFaxFontSpec& TextFont() const { return font_; }
    TFaxTextSurfaceFactory& Surfaces() { return surfaces_; }
    int32_t LinesWritten() const { return linesWritten_; }
    int32_t TotalLines() const { return totalLines_; }

private:
    void StartDocuments();
    void Finish();

    std::vector<std::string> documents_;
    size_t nextDocument_ = 0;
    TRasterFaxWriter writer_;
    TFaxVariables vars_;
    TFaxFontSpec font_;
    TFaxTextSurfaceFactory& surfaces_;
    std::unique_ptr<TFaxTextSurface> header_;
    bool fine_;
    bool counting_ = true;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    int linesPerPage_;
    int page_ = 1;
    int totalPages_ = 1;
    int linesUsed_ = 0;
    int headerLines_ = 0;
    int32_t linesWritten_ = 0;
    int32_t totalLines_ = 0;
    std::vector<std::unique_ptr<TFaxFileProcessor>> stack_;
};

// A text document: one text line per step, "<<" lines include another document.
class TTextProcessor : public TFaxFileProcessor {
public:
    TTextProcessor(TFaxRasterizer& r, const std::string& path);
    bool ProcessLine() override;

private:
    bool ReadLine(std::string& line);

    bool open_ = false;
    std::string text_;
    size_t pos_ = 0;
    std::string folder_;
    std::unique_ptr<TFaxTextSurface> surface_;
    int height_ = 1;
};

} // namespace fax
