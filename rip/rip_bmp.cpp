/*
 * Turns the RIP canvas into an uncompressed 8-bit BMP or a list of RGB values, and saves the
 * picture to disk. The BMP is built whole in memory, then written atomically. TrapRipScreen sits
 * on top and either uses a given file name or asks the host for one.
 */
#include "rip/rip_bmp.h"

#include "app/res_strings.h"
#include "platform/sys/host_files.h"

namespace rip {

namespace {

// BMP numbers are little-endian: 0x1234 goes out as 34 12, whatever the byte order of the machine.
void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr uint32_t kColourEntries = 256;
// File header, info header and colour table: 14 + 40 + 1024 = 1078 bytes, which is also the offset
// of the first pixel.
constexpr uint32_t kHeaderBytes = 14 + 40 + kColourEntries * 4;
// 640 is a multiple of 4: the rows need no padding.
constexpr uint32_t kImageBytes = uint32_t(kPictureWidth) * kPictureHeight;

} // namespace

std::string RipPictureBmp(const TRipCanvas& canvas) {
    std::string out;
    out.reserve(kHeaderBytes + kImageBytes);
    out += "BM";
    Put32(out, kHeaderBytes + kImageBytes);
    Put32(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, 40);
    Put32(out, kPictureWidth);
    Put32(out, kPictureHeight);
    Put16(out, 1); // planes
    Put16(out, 8); // bits per pixel
    Put32(out, 0); // no compression
    Put32(out, kImageBytes);
    Put32(out, 0); // pixels per metre, not given
    Put32(out, 0);
    Put32(out, kColourEntries);
    Put32(out, 0);
    for (uint32_t i = 0; i < kColourEntries; ++i) {
        const uint32_t rgb = canvas.IndexRgb(uint8_t(i));
        // Palette entries are stored blue, green, red, zero, so 0x123456 is written as 56 34 12
        // 00.
        out += char(rgb & 0xFF);
        out += char((rgb >> 8) & 0xFF);
        out += char((rgb >> 16) & 0xFF);
        out += char(0);
    }
    // A positive height in the header means the bottom row comes first, so the canvas is walked
    // upwards.
    for (int y = kPictureHeight - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(canvas.Row(y)), kPictureWidth);
    return out;
}

std::vector<uint32_t> RipPictureRgb(const TRipCanvas& canvas) {
    // Looking up the 256 colours once spares a canvas call for each pixel.
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = canvas.IndexRgb(uint8_t(i));
    std::vector<uint32_t> out;
    out.reserve(canvas.Pixels().size());
    for (uint8_t index : canvas.Pixels())
        out.push_back(table[index]);
    return out;
}

bool WriteRipPictureBmp(const TRipCanvas& canvas, const std::string& path) {
    return hostfs::WriteFileAtomically(path, RipPictureBmp(canvas));
}

// A given name gets one attempt, and failure is final. Otherwise each failed write shows the error
// and asks again, until a write succeeds or AskTrapFile returns false.
bool TrapRipScreen(const TRipCanvas& canvas, const char* fileName,
                   const std::string& configuredTrapFile, TRipTrapHost& host) {
    if (fileName && *fileName) {
        if (WriteRipPictureBmp(canvas, fileName))
            return true;
        host.ShowTrapError(FormatResString(800, fileName));
        return false;
    }
    std::string name = hostfs::ForceExtension(configuredTrapFile, "bmp");
    while (host.AskTrapFile(name)) {
        if (WriteRipPictureBmp(canvas, name))
            return true;
        host.ShowTrapError(FormatResString(800, name));
    }
    return false;
}

} // namespace rip
