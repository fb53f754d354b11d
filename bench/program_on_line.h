// The whole program as it runs, for benchmarks: started in a scratch start directory with
// COM1 mapped to a pty whose other side is the benchmark, and the Qt event loop run as the
// program's own loop (it wakes on the line's notifier, the timer and posted messages).
// Paints of one widget are counted, so that a run can end when what arrived is shown.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "app/device_binding.h"
#include "app/settings.h"
#include "app/zvwin_program.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "platform/ui/frame_window.h"
#include "terminal/main_window.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZvwinResources;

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

class TProgramOnLine {
public:
    // configure adjusts the default settings before they are saved and the program starts.
    explicit TProgramOnLine(const std::function<void()>& configure = {}) {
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
        if (configure)
            configure();
        SaveConfig();
        WritePrivateProfileString("Ports", "COM1", name_, ProgramIniPath().c_str());
        app_ = std::make_unique<TZevlinProgram>(0, nullptr);
        app_->InitApplication();
        app_->InitInstance();
        terminal_ = MainWindow();
    }
    ~TProgramOnLine() {
        if (watched_)
            watched_->removeEventFilter(&counter_);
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
    TProgramOnLine(const TProgramOnLine&) = delete;
    TProgramOnLine& operator=(const TProgramOnLine&) = delete;

    TMainWindow* Terminal() const { return terminal_; }
    bool Ready() const { return terminal_ && terminal_->Emulation() && CurrentPort(); }

    // The paints of this widget are the ones counted.
    void Watch(QWidget* widget) {
        if (watched_)
            watched_->removeEventFilter(&counter_);
        watched_ = widget;
        if (watched_)
            watched_->installEventFilter(&counter_);
    }
    long Paints() const { return counter_.paints; }

    // Sends the bytes from a writer thread and runs the program until, with everything
    // written, shown() holds and the watched widget has painted after that; false when that
    // does not happen within a minute.
    bool Show(const std::string& bytes, const std::function<bool()>& shown) {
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
        const bool ok = RunUntilPainted([&] { return written && shown(); });
        writer.join();
        return ok;
    }

    // Runs the program's loop until shown() holds and the watched widget has painted after
    // that; false when that does not happen within a minute. The paint that shows it may come
    // in the same round as the work that made shown() true.
    bool RunUntilPainted(const std::function<bool()>& shown) {
        bool seen = false;
        long paintsWhenSeen = 0;
        const long deadline = long(time(nullptr)) + 60;
        for (;;) {
            const long paintsBefore = counter_.paints;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ReadFarEnd();
            if (!seen && shown()) {
                seen = true;
                paintsWhenSeen = paintsBefore;
            }
            if (seen && counter_.paints > paintsWhenSeen)
                return true;
            if (long(time(nullptr)) > deadline)
                return false;
        }
    }

    // Runs the program's loop for the time given; the CPU time it took, in seconds.
    double Idle(std::chrono::milliseconds time) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ReadFarEnd();
        }
        getrusage(RUSAGE_SELF, &after);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
               seconds(before.ru_stime);
    }

private:
    // What the program sends (the modem initialisation, replies) is read and dropped.
    void ReadFarEnd() {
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
    QWidget* watched_ = nullptr;
};
