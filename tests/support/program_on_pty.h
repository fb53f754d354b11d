// Fixtures for tests of the whole program on a line. TProgramTest: the program's settings in
// a scratch folder (the default ones, the device set to ignore carrier, which counts as on
// line: a pty has no carrier line), COM1 mapped to a device and the program started as
// "zvwin", ended at tear-down. TProgramOnPtyTest: COM1 a pty whose other end is the test.
// Configure() adjusts the settings before they are saved.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/settings.h"
#include "app/zvwin_program.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

class TProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        Configure();
        ASSERT_TRUE(SaveConfig());
    }
    void TearDown() override { Quit(); }
    virtual void Configure() {}
    void MapCom1(const std::string& device) {
        WritePrivateProfileString("Ports", "COM1", device.c_str(), ProgramIniPath().c_str());
    }
    // The program started as "zvwin" with these arguments, COM1 mapped to device.
    void Start(const std::string& device, std::vector<std::string> args = {}) {
        MapCom1(device);
        args_ = std::move(args);
        args_.insert(args_.begin(), "zvwin");
        argv_.clear();
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        app_ = std::make_unique<TZevlinProgram>(int(args_.size()), argv_.data());
        app_->InitApplication();
        app_->InitInstance();
        frame_ = app_->GetMainWindow();
        ASSERT_NE(frame_, nullptr);
    }
    // The program ends (its windows and ports with it).
    void Quit() {
        if (!app_)
            return;
        frame_->Destroy();
        app_->TermInstance(0);
        delete frame_;
        frame_ = nullptr;
        app_.reset();
    }

    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
    std::unique_ptr<TZevlinProgram> app_;
    TFrameWindow* frame_ = nullptr;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
};

class TProgramOnPtyTest : public TProgramTest {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        TProgramTest::SetUp();
        MapCom1(name_);
    }
    void TearDown() override {
        TProgramTest::TearDown();
        close(master_);
        close(slave_);
    }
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
    std::string got_;
};
