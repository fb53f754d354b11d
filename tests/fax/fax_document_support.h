// Helpers of the document tests: a text surface that records what is drawn, netpbm
// pictures read back, shell commands, and the pages of a rasterized fax file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fax/document_rasterizer.h"
#include "fax/fax_files.h"
#include "fax/t4_coder.h"

namespace faxtest {

// Rows of a fixed height; each DrawText leaves a black pixel at x in row 0 and is kept.
class TRecordingSurfaces : public fax::TFaxTextSurfaceFactory {
public:
    struct TCall {
        int x;
        std::string text;
        int height;
    };
    std::vector<TCall> calls;
    std::vector<fax::TFaxFontSpec> fonts;
    int textHeight = 16, headerHeight = 14;

    std::unique_ptr<fax::TFaxTextSurface> Create(const fax::TFaxFontSpec& font) override {
        fonts.push_back(font);
        return std::make_unique<TSurface>(*this, font.face == "Arial" ? headerHeight : textHeight);
    }

private:
    struct TSurface : fax::TFaxTextSurface {
        TSurface(TRecordingSurfaces& o, int h) : owner(o), height(h) {}
        int Height() const override { return height; }
        void Clear() override { marks.clear(); }
        void DrawText(int x, std::string_view utf8, std::span<const int>) override {
            owner.calls.push_back({x, std::string(utf8), height});
            marks.push_back(x);
        }
        void ReadRow(int y, uint8_t* row) const override {
            std::fill(row, row + fax::kT4RowBytes, 0);
            if (y == 0)
                for (int x : marks)
                    if (x >= 0 && x < fax::kT4LinePixels)
                        row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        TRecordingSurfaces& owner;
        int height;
        std::vector<int> marks;
    };
};

inline int Shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PBM, PGM or PPM (binary forms) as 0xRRGGBB pixels; ink of a PBM is black.
struct TPnm {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
inline bool ReadPnm(const std::string& path, TPnm& out) {
    const std::string d = ReadAll(path);
    if (d.size() < 3 || d[0] != 'P')
        return false;
    const char kind = d[1];
    size_t i = 2;
    auto number = [&]() {
        while (i < d.size() && (isspace(uint8_t(d[i])) || d[i] == '#')) {
            if (d[i] == '#')
                while (i < d.size() && d[i] != '\n')
                    ++i;
            else
                ++i;
        }
        int v = 0;
        while (i < d.size() && isdigit(uint8_t(d[i])))
            v = v * 10 + (d[i++] - '0');
        return v;
    };
    out.width = number();
    out.height = number();
    const int maxval = kind == '4' ? 1 : number();
    ++i;
    if (maxval != 1 && maxval != 255)
        return false;
    out.pixels.clear();
    const auto* p = reinterpret_cast<const uint8_t*>(d.data() + i);
    const size_t left = d.size() - i;
    if (kind == '4') {
        const size_t stride = size_t(out.width + 7) / 8;
        if (left < stride * size_t(out.height))
            return false;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.pixels.push_back(
                    (p[size_t(y) * stride + size_t(x >> 3)] >> (7 - (x & 7))) & 1 ? 0u : 0xFFFFFFu);
    } else if (kind == '5' || kind == '6') {
        const size_t n = size_t(out.width) * size_t(out.height);
        if (left < n * (kind == '6' ? 3 : 1))
            return false;
        for (size_t k = 0; k < n; ++k) {
            if (kind == '5')
                out.pixels.push_back(uint32_t(p[k]) * 0x010101u);
            else
                out.pixels.push_back(uint32_t(p[3 * k]) << 16 | uint32_t(p[3 * k + 1]) << 8 |
                                     p[3 * k + 2]);
        }
    } else {
        return false;
    }
    return true;
}

// The pages of a rasterized fax file, each the concatenation of its line records.
inline std::vector<std::vector<uint8_t>> RasterPages(const std::string& path,
                                                     std::vector<int>* lines = nullptr) {
    std::vector<std::vector<uint8_t>> pages(1);
    if (lines)
        lines->assign(1, 0);
    fax::TRasterFaxReader reader;
    EXPECT_TRUE(reader.Open(path)) << reader.ErrorText();
    for (;;) {
        const fax::TRasterRecord r = reader.Next();
        if (r == fax::TRasterRecord::kEndOfFile)
            break;
        EXPECT_NE(r, fax::TRasterRecord::kDamaged) << reader.ErrorText();
        if (r == fax::TRasterRecord::kDamaged)
            break;
        if (r == fax::TRasterRecord::kPageEnd) {
            pages.emplace_back();
            if (lines)
                lines->push_back(0);
            continue;
        }
        pages.back().insert(pages.back().end(), reader.Line().begin(), reader.Line().end());
        if (lines)
            ++lines->back();
    }
    return pages;
}

// The rows of one page's lines (1 = white), decoded one after the other.
inline std::vector<std::vector<uint8_t>> DecodeRasterPage(const std::string& path, int page) {
    std::vector<std::vector<uint8_t>> rows;
    fax::TRasterFaxReader reader;
    EXPECT_TRUE(reader.Open(path));
    int current = 0;
    for (fax::TRasterRecord r; (r = reader.Next()) != fax::TRasterRecord::kEndOfFile &&
                               r != fax::TRasterRecord::kDamaged;) {
        if (r == fax::TRasterRecord::kPageEnd) {
            ++current;
            continue;
        }
        if (current != page)
            continue;
        std::vector<uint8_t> row(fax::kT4RowBytes);
        // Each record begins with its 12-bit EOL.
        fax::DecodeT4Line(reader.Line().subspan(1), 4, row.data());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Runs the rasteriser to its end; the percentages seen on the way.
inline std::vector<int> RunRasterizer(fax::TFaxRasterizer& r) {
    std::vector<int> seen;
    for (int guard = 0; guard < 1000000 && r.Rasterize(1); ++guard)
        seen.push_back(r.GetPercentDone());
    seen.push_back(r.GetPercentDone());
    return seen;
}

} // namespace faxtest
