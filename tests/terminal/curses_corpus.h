// The curses corpus of corpus/curses_TYPE.*: what ncurses sent to a terminal of a type
// while the program of make_curses_corpus.sh drew, and the screens curses had at each
// refresh. Fed to an emulation in blocks of every size, the emulation must show each one.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// The text of a row without its last cell (of 80), trailing blanks cut.
inline std::string WithoutLastCell(std::string row) {
    row.resize(79, ' ');
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// Feeds the type's stream (file name part) to the emulation in blocks whose sizes the seed
// picks (0: each screen's bytes in one block), every screen compared. With
// lastCellUnwritten the bottom-right cell is left out: a type with automatic margins, no
// way to insert and no newline glitch cannot have it written without scrolling, so curses
// never sends the character its screen holds there.
inline void CheckCursesScreens(TEmulation& emu, const std::filesystem::path& dir,
                               const std::string& type, uint32_t seed,
                               bool lastCellUnwritten = false) {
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
        for (int r = 0; r < int(s.rows.size()); ++r) {
            std::string want = s.rows[size_t(r)], got = emu.GetLineText(r);
            if (lastCellUnwritten && r + 1 == int(s.rows.size())) {
                want = WithoutLastCell(want);
                got = WithoutLastCell(got);
            }
            ASSERT_EQ(got, want) << "row " << r << " after byte " << s.offset;
        }
        ASSERT_EQ(emu.GetCursorCol(), s.col) << "after byte " << s.offset;
        ASSERT_EQ(emu.GetCursorRow(), s.row) << "after byte " << s.offset;
    }
}

// The same on a new emulation that make builds; it is created here.
inline void CheckCursesScreens(const std::filesystem::path& dir, const std::string& type,
                               uint32_t seed,
                               const std::function<std::unique_ptr<TEmulation>()>& make,
                               bool lastCellUnwritten = false) {
    std::unique_ptr<TEmulation> emu = make();
    ASSERT_NE(emu, nullptr);
    emu->Create();
    CheckCursesScreens(*emu, dir, type, seed, lastCellUnwritten);
}

} // namespace zv_corpus
