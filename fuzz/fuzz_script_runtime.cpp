// Runs a damaged or random script image for a bounded number of steps, with received
// bytes, typed keys and WHEN checks between slices: no crash, hang or sanitizer report.
// The first byte picks the form: 0 takes the rest as a whole image, anything else puts
// a well-formed header in front of the rest so that the code itself is explored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "platform/sys/clock.h"
#include "script/runtime/script_executor.h"
#include "tests/script/runtime_support.h"

namespace {

// Each reading moves a millisecond on, so that slices and delays end.
class TFuzzClock : public TClockSource {
public:
    uint32_t Milliseconds() override { return ++ms_; }
    uint32_t DayTicks() override { return (ticks_ += 3) % kDayTicks; }

private:
    uint32_t ms_ = 0;
    uint32_t ticks_ = 0;
};

class TFuzzHost : public TScriptHost {
public:
    std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor& x) override {
        return std::make_unique<TFakeChannel>(shown_, x.TypedKeys());
    }
    std::unique_ptr<TAbsFile> MakeCommChannel(TScriptExecutor& x) override {
        return std::make_unique<TFakeChannel>(sent_, x.ReceiveQueue());
    }
    int16_t* Switch(int16_t n) override { return &switches_[n]; }
    bool CallBuiltin(TScriptExecutor& x, int16_t n) override {
        if (n == 144) { // a WAITFOR with its time in ticks
            const int32_t ticks = x.PopValue();
            x.StartWaitFor(x.PopString().Text(), ticks);
            return true;
        }
        if (n == 15) { // a DELAY
            x.StartDelay(uint32_t(x.PopValue()) % 1000);
            return true;
        }
        return false;
    }

private:
    std::string shown_, sent_;
    int16_t switches_[154] = {};
};

void PutLe16(std::string& s, size_t at, int v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

} // namespace

// Scripts open, write, rename and delete files by name: the images run in a folder of
// their own, so that what they do to files stays there.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char folder[] = "/tmp/fuzz_script_runtime.XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::string image;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 0) {
        image = rest;
    } else {
        // Header, then the code; a fifth of it from the end becomes the data table.
        image = "KBWT3" + std::string(8, '\0') + rest;
        PutLe16(image, 5, 154);
        PutLe16(image, 7, data[0] * 8);
        const uint32_t table = uint32_t(13 + rest.size() - rest.size() / 5);
        for (int i = 0; i < 4; ++i)
            image[9 + size_t(i)] = char((table >> (8 * i)) & 0xFF);
    }
    TFuzzClock clock;
    SetClockSource(&clock);
    {
        TFuzzHost host;
        TScriptExecutor x(host, image, "fuzz.scc", nullptr);
        const std::string feed = rest.substr(0, 64) + "\r";
        for (int slice = 0; slice < 24 && x.IsRunning(); ++slice) {
            if (slice % 4 == 1)
                x.FeedReceivedData(feed.data(), int(feed.size()));
            if (slice % 4 == 2)
                x.FeedTypedChar('\r');
            x.RunSlice();
            FuzzCheck(x.StackDepth() >= 0 && x.StackDepth() <= scriptimage::kValueStackCells);
            FuzzCheck(x.Busy() >= 0);
        }
        FuzzCheck(x.IsRunning() || x.Ended() || x.FatalError() != 0 || x.ProgramCounter() == 13);
    }
    SetClockSource(nullptr);
    return 0;
}
