// TMainWindowTest: the terminal's main window in its frame, over a fake port, with the default
// settings (ANSI, device 1 current) in a scratch folder. Configure() adjusts the settings
// before the window is made; MakeWindow() makes it (again, after a test destroyed it).
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/main_frame.h"
#include "app/settings.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "tests/support/fake_port.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

class TMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseScratchSettings();
        auto port = std::make_unique<TFakePort>();
        port_ = port.get();
        CurrentPort() = std::move(port);
        MakeWindow();
    }
    void TearDown() override {
        if (frame_)
            frame_->Destroy();
        frame_.reset();
        CurrentPort().reset();
    }
    virtual void Configure() {}
    // The settings alone, for a test that makes its port and window itself.
    void UseScratchSettings() {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Config.EmulationNumber = kEmulationAnsi;
        Settings().CurrentDevice = Settings().Devices[0];
        Configure();
    }
    void MakeWindow() {
        window_ = new TMainWindow;
        frame_ = std::make_unique<TMainFrame>("ZevlinPro", window_);
        frame_->Attr.W = 900;
        frame_->Attr.H = 640;
        ASSERT_TRUE(frame_->Create());
        frame_->Show(SW_SHOW);
        window_->SetFocus();
        Settle();
    }
    // Pump rounds as the window's timer runs them.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            window_->EvTimer(TMainWindow::kPumpTimer);
    }

    TScratchDir dir_;
    TFakePort* port_ = nullptr;
    TMainWindow* window_ = nullptr;
    std::unique_ptr<TMainFrame> frame_;
};
