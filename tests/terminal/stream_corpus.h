// Byte streams of the kinds a terminal receives, generated the same way every run: plain
// text, colour-heavy ANSI art and scrolling output. Used by the differential test against
// the reference terminal library and by the benchmark.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zv_corpus {

class TLcg {
public:
    explicit TLcg(uint32_t seed) : s_(seed) {}
    uint32_t Next(uint32_t n) {
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) % n;
    }

private:
    uint32_t s_;
};

// Lines of words, CR LF ended, a screen's worth of rows at a time.
inline std::string PlainText(size_t bytes, uint32_t seed = 1) {
    static const char* words[] = {"the", "modem", "answered", "at",  "2400",    "baud",   "and",
                                  "the", "board", "sent",     "its", "welcome", "screen", "files"};
    TLcg r(seed);
    std::string s;
    size_t col = 0;
    while (s.size() < bytes) {
        std::string w = words[r.Next(14)];
        if (col + w.size() + 1 > 78) {
            s += "\r\n";
            col = 0;
        }
        s += w;
        s += ' ';
        col += w.size() + 1;
    }
    return s;
}

// ANSI art: colour changes every few cells, shaded and block characters, cursor-forward
// runs, full rows ended by CR LF; redrawn from home after each screen.
inline std::string ColourArt(size_t bytes, uint32_t seed = 2) {
    static const uint8_t glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
                                     0xC4, 0xCD, 0xBA, 0xC9, 0xFE, 0xF9, 'o',  '#'};
    TLcg r(seed);
    std::string s = "\x1b[0m\x1b[2J\x1b[H";
    int row = 0;
    char buf[32];
    while (s.size() < bytes) {
        int col = 0;
        while (col < 79) {
            switch (r.Next(4)) {
            case 0:
                std::snprintf(buf, sizeof buf, "\x1b[%s3%u;4%um", r.Next(2) ? "1;" : "0;",
                              r.Next(8), r.Next(8));
                s += buf;
                break;
            case 1:
                std::snprintf(buf, sizeof buf, "\x1b[3%um", r.Next(8));
                s += buf;
                break;
            default:
                break;
            }
            int run = int(1 + r.Next(6));
            if (r.Next(8) == 0 && col + run < 79) {
                std::snprintf(buf, sizeof buf, "\x1b[%dC", run);
                s += buf;
            } else {
                uint8_t g = glyphs[r.Next(16)];
                for (int i = 0; i < run && col + i < 79; ++i)
                    s += char(g);
            }
            col += run;
        }
        s += "\x1b[0m\r\n";
        if (++row == 23) {
            s += "\x1b[H";
            row = 0;
        }
    }
    return s;
}

// Output that scrolls: numbered log lines of varying length, a coloured tag on some.
inline std::string ScrollingOutput(size_t bytes, uint32_t seed = 3) {
    TLcg r(seed);
    std::string s;
    char buf[96];
    for (unsigned n = 0; s.size() < bytes; ++n) {
        if (r.Next(4) == 0)
            std::snprintf(buf, sizeof buf, "\x1b[1;3%umINFO\x1b[0m ", 1 + r.Next(7));
        else
            buf[0] = 0;
        s += buf;
        std::snprintf(buf, sizeof buf, "%06u received block %u of %u, %u bytes", n, r.Next(999),
                      999 + r.Next(9), r.Next(1024));
        s += buf;
        s.append(r.Next(30), '.');
        s += "\r\n";
    }
    return s;
}

} // namespace zv_corpus
