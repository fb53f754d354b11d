// Icon files built in memory: a New Executable with icon groups and an icon file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace icon_fixtures {

inline void Put16(std::string& s, size_t at, uint16_t v) {
    if (s.size() < at + 2)
        s.resize(at + 2);
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, uint16_t(v));
    Put16(s, at + 2, uint16_t(v >> 16));
}

// A 16-colour icon image of size x size, every pixel colour index `colour` (palette entry
// i is red i * 16), the bottom-right pixel transparent.
inline std::string IconImage(int size, int colour) {
    std::string s(40, '\0');
    Put32(s, 0, 40);
    Put32(s, 4, uint32_t(size));
    Put32(s, 8, uint32_t(size * 2));
    Put16(s, 12, 1);
    Put16(s, 14, 4);
    for (int i = 0; i < 16; ++i)
        s += std::string{char(0), char(0), char(i * 16), char(0)}; // blue, green, red, 0
    const int xorStride = ((size * 4 + 31) / 32) * 4, andStride = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y)
        s += std::string(size_t(xorStride), char((colour << 4) | colour));
    for (int y = 0; y < size; ++y) {
        std::string row(size_t(andStride), '\0');
        if (y == 0) // bottom row in the file: its last pixel is transparent
            row[size_t((size - 1) / 8)] = char(0x80 >> ((size - 1) % 8));
        s += row;
    }
    return s;
}

// An .ico file with images of the given sizes (16 colours each, colour = index in list).
inline std::string IcoFile(const std::vector<int>& sizes) {
    std::string s(6 + sizes.size() * 16, '\0');
    Put16(s, 2, 1);
    Put16(s, 4, uint16_t(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string img = IconImage(sizes[i], int(i + 1));
        const size_t e = 6 + i * 16;
        s[e] = char(sizes[i]);
        s[e + 1] = char(sizes[i]);
        s[e + 2] = 16;
        Put16(s, e + 4, 1);
        Put16(s, e + 6, 4);
        Put32(s, e + 8, uint32_t(img.size()));
        Put32(s, e + 12, uint32_t(s.size()));
        s += img;
    }
    return s;
}

// A New Executable with `groups` icon groups, group n's image of colour n % 16.
inline std::string NeFile(int groups) {
    std::string s(64, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    Put16(s, 24, 64);
    Put32(s, 60, 64);
    s.resize(128, '\0');
    s[64] = 'N';
    s[65] = 'E';
    Put16(s, 64 + 36, 64); // resource table at 128
    const int shift = 4;
    // Table: shift, icon type block, group type block, end.
    const size_t table = 128;
    const size_t tableSize = 2 + 2 * (8 + size_t(groups) * 12) + 2;
    Put16(s, 64 + 38, uint16_t(64 + tableSize));
    std::string data;
    size_t dataAt = (table + tableSize + 15) / 16 * 16;
    std::vector<std::pair<size_t, size_t>> icons, grps;
    for (int n = 0; n < groups; ++n) {
        const std::string img = IconImage(32, n % 16);
        icons.push_back({dataAt + data.size(), img.size()});
        data += img;
        data.resize((data.size() + 15) / 16 * 16, '\0');
    }
    for (int n = 0; n < groups; ++n) {
        std::string g(6 + 14, '\0');
        Put16(g, 2, 1);
        Put16(g, 4, 1);
        g[6] = 32;
        g[7] = 32;
        g[8] = 16;
        Put16(g, 10, 1);
        Put16(g, 12, 4);
        Put32(g, 14, uint32_t(icons[size_t(n)].second));
        Put16(g, 18, uint16_t(n + 1));
        grps.push_back({dataAt + data.size(), g.size()});
        data += g;
        data.resize((data.size() + 15) / 16 * 16, '\0');
    }
    size_t at = table;
    Put16(s, at, shift);
    at += 2;
    auto block = [&](uint16_t type, const std::vector<std::pair<size_t, size_t>>& res) {
        Put16(s, at, type);
        Put16(s, at + 2, uint16_t(res.size()));
        Put32(s, at + 4, 0);
        at += 8;
        for (size_t i = 0; i < res.size(); ++i, at += 12) {
            Put16(s, at, uint16_t(res[i].first >> shift));
            Put16(s, at + 2, uint16_t((res[i].second + 15) >> shift));
            Put16(s, at + 4, 0x30);
            Put16(s, at + 6, uint16_t(0x8000 | (i + 1)));
            Put32(s, at + 8, 0);
        }
    };
    block(0x8003, icons);
    block(0x800E, grps);
    Put16(s, at, 0);
    s.resize(dataAt, '\0');
    return s + data;
}

} // namespace icon_fixtures
