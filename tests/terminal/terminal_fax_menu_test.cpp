// The program's Fax menu (Qt offscreen): what is enabled when, Receive without a fax
// device, the receive log stepped by the terminal's own pump while it runs modally, and
// Hangup grey while a fax session shows its progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "fax/class2_fax.h"
#include "fax/fax_dialogs.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/dialog.h"
#include "terminal/main_window.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

struct TBoxSeen {
    std::string text;
    bool closeLog = false;
};

void AnswerBox(void* data) {
    auto* seen = static_cast<TBoxSeen*>(data);
    HWND box = ActiveModalDialog();
    ASSERT_NE(box, nullptr);
    seen->text = GetWindowText(GetDlgItem(box, 100));
    ClickButton(box, IDOK);
    if (seen->closeLog && fax::FaxReceiveLogDialog())
        ClickButton(fax::FaxReceiveLogDialog()->GetHandle(), 10);
}

// Runs fn once a modal window other than under is up (a box the dialog under opened).
void WhenModalOver(HWND under, void (*fn)(void*), void* data) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, under, fn, data] {
        HWND now = ActiveModalDialog();
        if (!now || now == under)
            return;
        timer->stop();
        timer->deleteLater();
        fn(data);
    });
    timer->start();
}

class FaxMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        Settings().Devices[0].FaxCapable = 0;
        ASSERT_TRUE(SaveConfig());
        WritePrivateProfileString("Ports", "COM1", modem_.DevicePath().c_str(),
                                  ProgramIniPath().c_str());
        app_ = std::make_unique<TZevlinProgram>(0, nullptr);
        app_->InitApplication();
        app_->InitInstance();
        frame_ = app_->GetMainWindow();
        ASSERT_NE(MainWindow(), nullptr);
        Settle();
    }
    void TearDown() override {
        if (app_) {
            frame_->Destroy();
            app_->TermInstance(0);
            delete frame_;
            app_.reset();
        }
        hostfs::ChangeDirectory(saved_);
    }

    THayesModem modem_;
    TScratchDir dir_;
    std::string saved_;
    std::unique_ptr<TZevlinProgram> app_;
    TFrameWindow* frame_ = nullptr;
};

TEST_F(FaxMenuTest, TheFaxCommandsAreThereWhenTheLineIsQuiet) {
    EXPECT_TRUE(MenuItemEnabled(*frame_, 301));
    EXPECT_TRUE(MenuItemEnabled(*frame_, 302));
    EXPECT_TRUE(MenuItemEnabled(*frame_, 303));
    EXPECT_TRUE(MenuItemEnabled(*frame_, 403));
}

TEST_F(FaxMenuTest, ReceiveNeedsAFaxDevice) {
    TBoxSeen seen;
    WhenModal(AnswerBox, &seen);
    MainWindow()->CmFaxReceive();
    EXPECT_EQ(seen.text, "Must have a fax device selected.");
    EXPECT_FALSE(MainWindow()->PumpSuspended());
}

TEST_F(FaxMenuTest, TheReceiveLogRunsOnThePumpAndKeepsTheLineBusy) {
    // Auto receive without a fax device: the log's first pump step says so; Close is then
    // carried out by the next step.
    struct TLook {
        TBoxSeen seen{"", true};
        bool idleInside = true;
        bool wanted302 = true;
        TFrameWindow* frame;
    } look;
    look.frame = frame_;
    WhenModal(
        [](void* data) {
            auto* l = static_cast<TLook*>(data);
            l->idleInside = MainWindow()->IsIdle();
            l->frame->UpdateMenuItems();
            l->wanted302 = MenuItemEnabled(*l->frame, 302);
            WhenModalOver(ActiveModalDialog(), AnswerBox, &l->seen);
        },
        &look);
    MainWindow()->CmFaxAutoReceive();
    EXPECT_EQ(look.seen.text, "Must have a fax device selected.");
    EXPECT_FALSE(look.idleInside) << "the open log is a session step";
    EXPECT_FALSE(look.wanted302) << "auto receive waits for a quiet line";
    EXPECT_EQ(fax::FaxReceiveLogDialog(), nullptr);
    Settle();
    EXPECT_TRUE(MainWindow()->IsIdle());
}

TEST_F(FaxMenuTest, HangupIsGreyWhileAFaxSessionShowsItsProgress) {
    TManualClock clock;
    TFakePort port;
    faxtest::TScriptedFaxModem script(port, clock, faxtest::HangupSteps());
    {
        fax::TClass2Fax engine(port, 9600, false, "1", false);
        faxtest::TRecordingStatus::TLog log;
        engine.SetStatusDialog(std::make_unique<faxtest::TRecordingStatus>(log));
        frame_->UpdateMenuItems();
        EXPECT_FALSE(MenuItemEnabled(*frame_, 403));
    }
    frame_->UpdateMenuItems();
    EXPECT_TRUE(MenuItemEnabled(*frame_, 403));
}

} // namespace
