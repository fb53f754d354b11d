// Bytes to pixels through the terminal window as the program runs: the program started in
// a scratch start directory with COM1 mapped to a pty, a writer thread putting 1 MiB of
// typical text (lines of words, log lines, some colour sequences) into the pty's other
// side, and the Qt event loop running: the line's notifier runs the pump (at most 8192 bytes
// a run) and the timer keeps its 20 ms ticks. An iteration ends when the last line is in
// the cells and the text window has painted after that. A second benchmark leaves the
// program idle with its line open and reports the share of a core it uses.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "ports/abstract_port.h"
#include "terminal/emulation.h"
#include "terminal/main_window.h"
#include "terminal/text_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/terminal/stream_corpus.h"

extern const TResourceModule gZvwinResources;

namespace {

constexpr size_t kStreamBytes = 1 << 20;

// Lines of words, some with a coloured word, and numbered log lines with coloured tags.
std::string TypicalText(size_t bytes) {
    static const char* words[] = {"the",  "modem", "answered", "at",     "2400",   "baud",
                                  "and",  "the",   "board",    "sent",   "its",    "welcome",
                                  "menu", "files", "messages", "upload", "to-day", "sysop"};
    zv_corpus::TLcg r(7);
    std::string s;
    char buf[128];
    for (unsigned n = 0; s.size() < bytes; ++n) {
        if (r.Next(3) == 0) {
            std::snprintf(buf, sizeof buf, "%s%06u %s block %u of %u, %u bytes\x1b[0m",
                          r.Next(4) == 0 ? "\x1b[1;33m" : "", n,
                          r.Next(5) == 0 ? "\x1b[31mresent\x1b[0m" : "received", r.Next(999),
                          999 + r.Next(9), r.Next(1024));
            s += buf;
        } else {
            size_t col = 0, width = 20 + r.Next(58);
            while (col < width) {
                std::string w = words[r.Next(18)];
                if (r.Next(12) == 0)
                    w = "\x1b[1;3" + std::to_string(1 + r.Next(7)) + "m" + w + "\x1b[0m";
                s += w;
                s += ' ';
                col += w.size() + 1;
            }
        }
        s += "\r\n";
    }
    return s;
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long paints = 0;
};

class TProgram {
public:
    TProgram() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SetResourceModule(&gZvwinResources);
        if (openpty(&master_, &slave_, name_, nullptr, nullptr) != 0)
            return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        saved_ = hostfs::CurrentDirectory();
        hostfs::ChangeDirectory(dir_.Path());
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        SaveConfig();
        WritePrivateProfileString("Ports", "COM1", name_, ProgramIniPath().c_str());
        app_ = std::make_unique<TZevlinProgram>(0, nullptr);
        app_->InitApplication();
        app_->InitInstance();
        terminal_ = MainWindow();
        if (terminal_ && terminal_->TextWindow())
            terminal_->TextWindow()->HostWidget()->installEventFilter(&counter_);
    }
    ~TProgram() {
        if (app_) {
            if (app_->GetMainWindow())
                app_->GetMainWindow()->Destroy();
            app_->TermInstance(0);
            app_.reset();
        }
        close(master_);
        close(slave_);
        hostfs::ChangeDirectory(saved_);
    }
    long Paints() const { return counter_.paints; }
    bool Ready() const {
        return terminal_ && terminal_->Emulation() && terminal_->TextWindow() && CurrentPort();
    }

    // Sends the bytes from a writer thread and runs the program until the last line is
    // shown and painted; false when that does not happen within a minute.
    bool Show(const std::string& bytes, const std::string& lastLine) {
        std::atomic<bool> written{false};
        std::thread writer([&] {
            size_t at = 0;
            while (at < bytes.size()) {
                pollfd p{master_, POLLOUT, 0};
                poll(&p, 1, 100);
                ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
                if (n > 0)
                    at += size_t(n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    break;
            }
            written = true;
        });
        bool shown = false;
        long paintsWhenShown = 0;
        const long deadline = long(time(nullptr)) + 60;
        bool ok = false;
        for (;;) {
            // The program's own loop: it wakes on the line, the timer and posted messages. The
            // paint that shows the last line may come in the same round as the pump run.
            const long paintsBefore = counter_.paints;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            DrainFarEnd();
            TEmulation* e = terminal_->Emulation();
            if (!shown && written && e->GetLineText(e->GetCursorRow()) == lastLine) {
                shown = true;
                paintsWhenShown = paintsBefore;
            }
            if (shown && counter_.paints > paintsWhenShown) {
                ok = true;
                break;
            }
            if (long(time(nullptr)) > deadline)
                break;
        }
        writer.join();
        return ok;
    }

    // Runs the program's loop for the time given; the CPU time it took, in seconds.
    double Idle(std::chrono::milliseconds time) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            DrainFarEnd();
        }
        getrusage(RUSAGE_SELF, &after);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
               seconds(before.ru_stime);
    }

private:
    // What the program sends (the modem initialisation) is read and dropped.
    void DrainFarEnd() {
        char buf[512];
        while (read(master_, buf, sizeof buf) > 0) {
        }
    }

    int master_ = -1, slave_ = -1;
    char name_[256] = {};
    TScratchDir dir_;
    std::string saved_;
    std::unique_ptr<TZevlinProgram> app_;
    TMainWindow* terminal_ = nullptr;
    TPaintCounter counter_;
};

void ScreenThroughput(benchmark::State& state) {
    TProgram program;
    if (!program.Ready()) {
        state.SkipWithError("the program did not start on the pty");
        return;
    }
    const std::string text = TypicalText(kStreamBytes);
    long n = 0;
    for (auto _ : state) {
        const std::string last = "end of stream " + std::to_string(++n);
        if (!program.Show(text + last, last)) {
            state.SkipWithError("the last line was not shown");
            return;
        }
    }
    const double bytes = double(state.iterations()) * double(text.size());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

// The program at idle on an open line (its timer ticking, the line quiet): the share of one
// core it uses, in percent.
void IdleOnAnOpenLine(benchmark::State& state) {
    TProgram program;
    if (!program.Ready()) {
        state.SkipWithError("the program did not start on the pty");
        return;
    }
    program.Idle(std::chrono::milliseconds(1000)); // the start-up's own work settles
    double cpu = 0, wall = 0;
    const long paintsBefore = program.Paints();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu += program.Idle(std::chrono::milliseconds(10000));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["screen_paints_per_s"] = double(program.Paints() - paintsBefore) / wall;
}

BENCHMARK(ScreenThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdleOnAnOpenLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
