// The class 1 modem of tests/fax/spandsp/t31_harness.c as a child process, and a reader of
// the TIFF its fax terminal keeps.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fax/t4_coder.h"

namespace faxtest {

class THarness {
public:
    // send: a TIFF the harness's terminal calls to send; empty: it answers and receives.
    // options: the harness's fault options ("-n", "-30", "-v", ...).
    THarness(const std::string& tiff, int seconds, const std::string& send = "",
             std::vector<std::string> options = {}) {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<std::string> args{ZV_T31_HARNESS};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(tiff);
        args.push_back(std::to_string(seconds));
        if (!send.empty())
            args.push_back(send);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            // spandsp keeps a queue to the end of the process.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            close(out[0]);
            close(out[1]);
            execv(ZV_T31_HARNESS, argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~THarness() {
        if (out_)
            std::fclose(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    THarness(const THarness&) = delete;
    THarness& operator=(const THarness&) = delete;
    // The next line it prints (the slave's path first, the result last); "" at its end.
    std::string Line() {
        char buf[512] = {};
        if (!out_ || !std::fgets(buf, sizeof buf, out_))
            return {};
        std::string s = buf;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

// The result line's fields.
struct THarnessResult {
    int pages = -1, status = -1, rate = -1;
    long dropped = -1;
    std::string remote;
};
inline THarnessResult ParseResult(const std::string& line) {
    THarnessResult r;
    char remote[64] = {};
    if (std::sscanf(line.c_str(), "pages %d status %d remote %63s rate %d dropped %ld", &r.pages,
                    &r.status, remote, &r.rate, &r.dropped) == 5)
        r.remote = remote;
    return r;
}

// A page's rows as the terminal's TIFF holds them (0 white), the first rows given.
using TRowsOfPage = std::function<std::vector<uint8_t>(int page, int row)>;

// Checks the TIFF's pages: 1728 pixels wide, fine or normal, the first rows as want says;
// the number of pages.
inline int CheckTiffPages(const std::string& path, bool fine, int rows, const TRowsOfPage& want) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(t, nullptr) << path;
    if (!t)
        return 0;
    int pages = 0;
    do {
        uint32_t width = 0, height = 0;
        float yres = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
        EXPECT_EQ(width, 1728u);
        EXPECT_GE(height, uint32_t(rows));
        if (fine)
            EXPECT_GT(yres, 150.0f) << "fine";
        else
            EXPECT_LT(yres, 150.0f) << "normal";
        std::vector<uint8_t> scan(size_t(TIFFScanlineSize(t)));
        bool same = true;
        for (int r = 0; r < rows && r < int(height) && same; ++r) {
            if (TIFFReadScanline(t, scan.data(), uint32_t(r), 0) != 1)
                break;
            const std::vector<uint8_t> w = want(pages, r);
            same = std::equal(w.begin(), w.end(), scan.begin());
            EXPECT_TRUE(same) << "page " << pages << " row " << r;
        }
        ++pages;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

} // namespace faxtest
