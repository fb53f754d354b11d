// Picture files made by ImageMagick at test time, the pixels it reads from a file, and an
// output that draws decoded pictures into an RGB canvas.
#pragma once
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "viewers/picture_canvas.h"
#include "viewers/picture_decoder.h"

inline bool HaveImageMagick() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

inline bool RunConvert(const std::string& args) {
    return std::system(("convert " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// convert ARGS FORMAT:PATH, where PATH is name in the folder; the path.
inline std::string MakePicture(const std::string& folder, const std::string& name,
                               const std::string& args, const std::string& format = "") {
    const std::string path = folder + "/" + name;
    if (!RunConvert(args + " '" + format + path + "'"))
        ADD_FAILURE() << "convert " << args;
    return path;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// What ImageMagick says the first picture of the file is, as 0xRRGGBB pixels.
inline std::vector<TRgbPixel> ImageMagickPixels(const std::string& path, int width, int height) {
    std::vector<TRgbPixel> pixels;
    std::FILE* p = popen(("convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!p)
        return pixels;
    uint8_t rgb[3];
    while (std::fread(rgb, 1, 3, p) == 3)
        pixels.push_back(TRgbPixel(rgb[0]) << 16 | TRgbPixel(rgb[1]) << 8 | rgb[2]);
    pclose(p);
    if (pixels.size() != size_t(width) * size_t(height))
        pixels.clear();
    return pixels;
}

// Draws into a canvas and records what the decoder reported.
class TCanvasOutput : public TDecoderOutput {
public:
    bool BeginImage(int16_t width, int16_t height, int16_t background) override {
        ++begins;
        return canvas.Begin(width, height, background);
    }
    void SetPalette(const TPaletteEntry* entries, int16_t count) override {
        ++palettes;
        canvas.SetPalette(entries, count);
    }
    void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) override {
        rows.push_back(y);
        rowWidths.push_back(count);
        canvas.WriteRow(x, y, count, pixels);
    }
    std::vector<TRgbPixel> Pixels() const {
        return {canvas.Data(), canvas.Data() + size_t(canvas.Width()) * canvas.Height()};
    }

    TPictureCanvas canvas;
    int begins = 0, palettes = 0;
    std::vector<int> rows, rowWidths;
};
