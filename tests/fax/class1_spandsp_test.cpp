// Class 1 in real time: the program's port on a pty whose other side is spandsp's T.31
// modem joined in sample time to spandsp's T.30 terminal (tests/fax/spandsp/t31_harness.c).
// A fine document of two pages goes out as the dialer sends it; the terminal's TIFF holds
// the very rows, and the identifiers arrive both ways.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fax/fax_call.h"
#include "fax/t4_coder.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/io_watch.h"
#include "ports/window_port.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace fax;

namespace {

using TRow = std::array<uint8_t, kT4RowBytes>;

// The harness as a child process; its output lines.
class THarness {
public:
    THarness(const std::string& tiff, int seconds) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            // spandsp keeps a queue to the end of the process.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            close(out[0]);
            close(out[1]);
            execl(ZV_T31_HARNESS, ZV_T31_HARNESS, tiff.c_str(), std::to_string(seconds).c_str(),
                  static_cast<char*>(nullptr));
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

TRow PatternRow(int page, int line) {
    TRow row{};
    for (int i = 0; i < kT4RowBytes; ++i)
        if ((i + line / 8 + page * 3) % 9 == 0)
            row[size_t(i)] = uint8_t(0xFF >> (line % 8));
    return row;
}

TEST(Class1Spandsp, AFinePagePairReachesTheTerminal) {
    TScratchDir dir;
    constexpr int kLines = 200;
    // The document, as the rasteriser writes it.
    const std::string doc = dir.File("doc.raster");
    {
        TRasterFaxWriter w(doc);
        uint8_t code[kT4LineBufferBytes];
        for (int page = 0; page < 2; ++page) {
            if (page)
                w.EndPage();
            for (int line = 0; line < kLines; ++line) {
                const TRow row = PatternRow(page, line);
                ASSERT_TRUE(w.WriteLine(code, EncodeT4Line(row.data(), code)));
            }
        }
        ASSERT_TRUE(w.Commit());
    }
    const std::string tiff = dir.File("received.tif");
    THarness harness(tiff, 150);
    const std::string slave = harness.Line();
    ASSERT_FALSE(slave.empty());
    {
        std::ofstream ini(dir.File("zvwin.ini"));
        ini << "[Ports]\nCOM1=" << slave << "\n";
    }
    SetCommProfilePath(dir.File("zvwin.ini"));
    TWindowPort port(0, CBR_19200, NOPARITY, 8, ONESTOPBIT, 8192, 8192);
    ASSERT_EQ(port.Open(), 1) << CommOpenProblem();
    SetFaxWaitHook([] { PollIoWatches(2); });

    TFaxCall call;
    ASSERT_EQ(call.Prepare(port, 9600, true, "5551234", false), TFaxCall::kReady);
    ASSERT_EQ(call.Engine()->GetModemClass(), 1);
    // The dialer's part: dial and wait for the connection.
    SendPortString(port, "ATD5550100\r");
    std::string line;
    while (ReadPortLine(port, line, 255, 30) && line != "CONNECT") {
    }
    ASSERT_EQ(line, "CONNECT");
    faxtest::TRecordingStatus::TLog log;
    EXPECT_TRUE(call.Send(std::make_unique<faxtest::TRecordingStatus>(log), "5550100", "Far", doc));
    // Sent right-justified, as T.30 has it: blanks, then the number.
    EXPECT_EQ(call.Engine()->RemoteId(), std::string(13, ' ') + "5550100");
    EXPECT_EQ(log.statuses.back(), kStrFaxCompleted);
    EXPECT_EQ(log.speeds.back(), std::string("9600"));
    call.End();
    SetFaxWaitHook(nullptr);
    port.CloseComm();
    SetCommProfilePath("");

    const std::string result = harness.Line();
    EXPECT_EQ(result.rfind("pages 2 status 0 remote 5551234", 0), 0u) << result;

    // The terminal's TIFF: two fine pages of 1728 pixels with our rows (0 white there).
    TIFF* t = TIFFOpen(tiff.c_str(), "r");
    ASSERT_NE(t, nullptr);
    int pages = 0;
    do {
        uint32_t width = 0, height = 0;
        float yres = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
        EXPECT_EQ(width, 1728u);
        EXPECT_GE(height, uint32_t(kLines));
        EXPECT_GT(yres, 150.0f) << "fine";
        std::vector<uint8_t> scan(size_t(TIFFScanlineSize(t)));
        for (int r = 0; r < kLines; ++r) {
            ASSERT_EQ(TIFFReadScanline(t, scan.data(), uint32_t(r), 0), 1);
            const TRow want = PatternRow(pages, r);
            ASSERT_EQ(std::vector<uint8_t>(scan.begin(), scan.begin() + kT4RowBytes),
                      std::vector<uint8_t>(want.begin(), want.end()))
                << "page " << pages << " row " << r;
        }
        ++pages;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    EXPECT_EQ(pages, 2);
}

} // namespace
