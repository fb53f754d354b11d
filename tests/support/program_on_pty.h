// A fixture for tests of the whole program on a line: COM1 mapped to a pty whose other end
// is the test, in a scratch folder with the default settings. A pty has no carrier line:
// the device is set to ignore carrier, which counts as on line. Configure() adjusts the
// settings before they are saved.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

class TProgramOnPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        saved_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        Configure();
        ASSERT_TRUE(SaveConfig());
        WritePrivateProfileString("Ports", "COM1", name_, ProgramIniPath().c_str());
    }
    void TearDown() override {
        close(master_);
        close(slave_);
        hostfs::ChangeDirectory(saved_);
    }
    virtual void Configure() {}
    // Runs the program's loop until the far end has read text containing want; what it read.
    std::string ReadUntil(const std::string& want) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got_.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
            TestApp().PumpWaitingMessages();
            char buf[256];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0)
                got_.append(buf, size_t(n));
        }
        std::string all = got_;
        got_.clear();
        return all;
    }
    template <class F> void RunUntil(F done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end)
            TestApp().PumpWaitingMessages();
    }
    void RunUntil(bool (*done)(void*), void* data) {
        RunUntil([&] { return done(data); });
    }

    int master_ = -1, slave_ = -1;
    char name_[256] = {};
    TScratchDir dir_;
    std::string saved_;
    std::string got_;
};
