// The fax document targets' shared part: a text surface without a window system and a
// rasteriser run that checks the file it makes.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "fax/document_rasterizer.h"
#include "fax/fax_files.h"
#include "fax/t4_coder.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform/sys/host_files.h"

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

// A picture from outside (Rows: fax::TBmpRows or fax::TPcxRows, the file's extension ext):
// rows read within the file, and a document that draws it holds the rows it reserved.
template <class Rows>
int FuzzPictureDocument(const uint8_t* data, size_t size, const char* name, const char* ext) {
    const auto& dir = FuzzFolder(name);
    const std::string file = std::string("in.") + ext;
    const std::string picture = (dir / file).string();
    FuzzCheck(hostfs::WriteFileAtomically(picture, data, size));
    Rows rows;
    if (rows.Open(picture)) {
        FuzzCheck(rows.Width() > 0 && rows.Width() <= 1728 && rows.Height() > 0);
        std::vector<uint8_t> grey(size_t(rows.Width()));
        int n = 0;
        while (rows.ReadRow(grey.data()))
            FuzzCheck(++n <= rows.Height());
        // Small pictures only: a large one takes long to dither, not more code.
        if (int64_t(rows.Width()) * rows.Height() <= 200000) {
            FuzzCheck(hostfs::WriteFileAtomically((dir / "doc.txt").string(),
                                                  std::string("<<").append(file).append(" 2\n")));
            FuzzRasterize((dir / "doc.txt").string(), (dir / "out.fax").string(), size & 1);
        }
    }
    return 0;
}
