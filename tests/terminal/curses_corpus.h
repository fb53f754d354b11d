// The curses corpus of make_curses_corpus.sh: corpus/curses_TYPE.bin, what curses sent to a
// terminal of that type, and corpus/curses_TYPE.screens, the screen curses believes it drew
// at each refresh. An emulation fed the stream must show those screens.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stream_corpus.h"
#include "terminal/emulation.h"

namespace zv_corpus {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One screen curses recorded: the stream offset it follows, the cursor and the rows.
struct TCursesScreen {
    size_t offset = 0;
    int col = 0, row = 0;
    std::vector<std::string> rows;
};

// Rows are written with \xHH for bytes outside printable ASCII and \\ for the backslash.
inline std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'x' && i + 3 < s.size()) {
            out.push_back(char(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else if (s[i] == '\\' && i + 1 < s.size()) {
            out.push_back(s[++i]);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

inline std::vector<TCursesScreen> ReadCursesScreens(const std::filesystem::path& path,
                                                    int rows = 24) {
    std::vector<TCursesScreen> screens;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        TCursesScreen s;
        unsigned long offset = 0;
        if (std::sscanf(line.c_str(), "@%lu screen %d,%d", &offset, &s.col, &s.row) != 3)
            break;
        s.offset = offset;
        for (int r = 0; r < rows && std::getline(in, line); ++r)
            s.rows.push_back(Unescape(line));
        screens.push_back(std::move(s));
    }
    return screens;
}

// Feeds the type's stream to the emulation in blocks (seed 0: each refresh's bytes as one
// block, otherwise random sizes) and compares rows and cursor at every refresh.
inline void CheckCursesScreens(TEmulation& emu, const std::filesystem::path& dir,
                               const std::string& type, uint32_t seed) {
    std::string bytes = ReadFile(dir / ("curses_" + type + ".bin"));
    std::vector<TCursesScreen> screens = ReadCursesScreens(dir / ("curses_" + type + ".screens"));
    ASSERT_GT(screens.size(), 30u);
    TLcg blocks(seed);
    size_t at = 0;
    for (const TCursesScreen& s : screens) {
        ASSERT_LE(s.offset, bytes.size());
        while (at < s.offset) {
            size_t n = seed == 0 ? s.offset - at : 1 + blocks.Next(seed * 40);
            n = std::min(n, s.offset - at);
            emu.Receive(std::string_view(bytes).substr(at, n));
            at += n;
        }
        for (int r = 0; r < int(s.rows.size()); ++r)
            ASSERT_EQ(emu.GetLineText(r), s.rows[size_t(r)])
                << "row " << r << " after byte " << s.offset;
        ASSERT_EQ(emu.GetCursorCol(), s.col) << "after byte " << s.offset;
        ASSERT_EQ(emu.GetCursorRow(), s.row) << "after byte " << s.offset;
    }
}

} // namespace zv_corpus
