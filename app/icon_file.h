// Icons read from outside files: icon files (.ico) and the icon groups inside Windows
// executables of the New Executable format. Both are outside input: every offset and
// length is checked against the data, and a damaged file gives no icon.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An icon as 32-bit pixels 0xAARRGGBB, rows top to bottom; empty when there is none.
struct TIconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    bool IsNull() const { return argb.empty(); }
};

// The size and colour depth an icon is chosen for (the system icon size, 16 colours).
inline constexpr int kSystemIconSize = 32;
inline constexpr int kSystemIconBits = 4;

// The image of an icon file nearest to the system icon size with 16 colours; a null icon
// when the file cannot be read or is not an icon file.
TIconImage IconFromIcoFile(const std::string& fileName);
TIconImage IconFromIcoBytes(std::string_view data);
// The bytes of that image as the file holds them (header, colours, XOR bits, AND mask);
// empty when there is none.
std::string IcoImageBytes(std::string_view data);

// Decodes one icon image: a device-independent bitmap with its transparency mask.
TIconImage DecodeIconImage(std::string_view image);
// The length of the icon image at the start of data (header, colours, XOR bits and, when
// present, the AND mask); 0 when it is not one.
size_t IconImageSize(std::string_view data);

class TIconExeFile {
public:
    explicit TIconExeFile(const char* fileName) : name_(fileName ? fileName : "") {}

    // 1 when the file is a New Executable whose resource table could be walked (the icon
    // count is then the number of icon groups); 0 for any other file.
    int Open();
    // The same for the bytes of a file.
    int OpenBytes(std::string data);
    uint16_t IconCount() const { return count_; }
    // The image of icon group n nearest to the system icon size with 16 colours; a null
    // icon when n is out of range or the data cannot be read.
    TIconImage GetIcon(uint16_t n) const;
    // The bytes of that image as the resource holds them; empty when there is none.
    std::string GetIconImage(uint16_t n) const;

private:
    struct TRes {
        uint16_t id;
        uint32_t offset;
        uint32_t length;
    };
    bool WalkResources();
    std::string_view Bytes(const TRes& r) const;

    std::string name_;
    std::string data_;
    uint16_t count_ = 0;
    std::vector<TRes> icons_;  // resource type 0x8003
    std::vector<TRes> groups_; // resource type 0x800E
};
