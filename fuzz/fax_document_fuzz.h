// The fax document targets' shared part: a text surface without a window system and a
// rasteriser run that checks the file it makes.
#pragma once
#include <cstring>
#include <string>

#include "fax/document_rasterizer.h"
#include "fax/fax_files.h"
#include "fax/t4_coder.h"
#include "fuzz/fuzz_check.h"

class TFuzzTextSurfaces : public fax::TFaxTextSurfaceFactory {
    struct TSurface : fax::TFaxTextSurface {
        int h;
        explicit TSurface(int height) : h(height) {}
        int Height() const override { return h; }
        void Clear() override {}
        void DrawText(int, std::string_view, std::span<const int>) override {}
        void ReadRow(int y, uint8_t* row) const override {
            std::memset(row, y & 1 ? 0x55 : 0, fax::kT4RowBytes);
        }
    };

public:
    std::unique_ptr<fax::TFaxTextSurface> Create(const fax::TFaxFontSpec& f) override {
        return std::make_unique<TSurface>(f.face == "Arial" ? 3 : 2);
    }
};

// Rasterises document; every page of the file is a whole page, and the pages are as many
// as the counting pass said.
inline void FuzzRasterize(const std::string& document, const std::string& output, bool fine) {
    TFuzzTextSurfaces surfaces;
    fax::TFaxFontSpec font;
    fax::TFaxVariables vars;
    vars["TO"] = "@TO@";
    fax::TFaxRasterizer r("", document, output, vars, font, fine, surfaces);
    int last = 0;
    for (int guard = 0; r.Rasterize(1); ++guard) {
        FuzzCheck(guard < 2000000);
        FuzzCheck(r.GetPercentDone() >= last && r.GetPercentDone() <= 100);
        last = r.GetPercentDone();
    }
    FuzzCheck(!r.Failed());
    FuzzCheck(r.LinesWritten() == r.TotalLines());
    fax::TRasterFaxReader reader;
    FuzzCheck(reader.Open(output));
    int pages = 1;
    for (fax::TRasterRecord rec; (rec = reader.Next()) != fax::TRasterRecord::kEndOfFile;) {
        FuzzCheck(rec != fax::TRasterRecord::kDamaged);
        pages += rec == fax::TRasterRecord::kPageEnd;
    }
    FuzzCheck(pages == r.TotalPages());
}
