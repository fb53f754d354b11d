// The program's Fax menu (Qt offscreen): what is enabled when, Receive without a fax
// device, the receive log stepped by the terminal's own pump while it runs modally, and
// Hangup grey while a fax session shows its progress; the log's View opening the viewer, and a
// Print sending the selected fax through the program's printer into a PDF (pdfinfo), and a
// fax record naming a file outside the spool folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/bor_printer.h"
#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "fax/class2_fax.h"
#include "fax/fax_dialogs.h"
#include "fax/fax_files.h"
#include "fax/fax_page_data.h"
#include "fax/fax_viewer.h"
#include "fax/t4_coder.h"
#include "phonebook/dialer.h"
#include "phonebook/entry_icons.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/dialog.h"
#include "terminal/main_window.h"
#include "tests/support/class2_fax_modem.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/program_on_pty.h"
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

class FaxMenuTest : public TProgramTest {
protected:
    void SetUp() override {
        TProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        Start(modem_.DevicePath());
        ASSERT_NE(MainWindow(), nullptr);
        Settle();
    }
    void Configure() override { Settings().Devices[0].FaxCapable = 0; }

    THayesModem modem_;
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
            // On a loaded machine the log's first step may have put its box up already.
            fax::TFaxRcvdLogDialog* log = fax::FaxReceiveLogDialog();
            if (log && ActiveModalDialog() != log->GetHandle())
                AnswerBox(&l->seen);
            else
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

// --- The log's viewer and a manual fax -------------------------------------------------

class FaxWiringTest : public FaxMenuTest {
protected:
    void Configure() override {
        Settings().Devices[0].FaxCapable = 1;
        const std::string in = dir_.File("in");
        std::strncpy(Settings().Config.FaxReceiveDir, in.c_str(),
                     sizeof Settings().Config.FaxReceiveDir - 1);
        std::strcpy(Settings().Config.FaxNumber, "5551234");
    }
};

// A received fax of pages with the given line counts, each line a black run of its own width.
void WriteReceivedFax(const std::string& path, const std::vector<int>& pages) {
    fax::TReceivedFaxWriter writer(path);
    for (int lines : pages) {
        std::vector<uint8_t> page;
        for (int i = 0; i <= lines; ++i) { // the last EOL closes the page
            uint8_t row[fax::kT4RowBytes] = {};
            std::memset(row, 0xFF, size_t(i % 20 + 1));
            uint8_t coded[fax::kT4LineBufferBytes];
            const uint16_t n = fax::EncodeT4Line(row, coded);
            page.insert(page.end(), coded, coded + (i == lines ? 2 : n));
        }
        writer.BeginPage();
        ASSERT_TRUE(writer.Append(page));
        writer.EndPage(true);
    }
    ASSERT_TRUE(writer.Finish({}, "FARSIDE", fax::kNormalResolution));
}

std::vector<fax::TFaxViewer*> OpenViewers() {
    std::vector<fax::TFaxViewer*> viewers;
    for (TWindow* w : MainWindow()->Children())
        if (auto* v = dynamic_cast<fax::TFaxViewer*>(w))
            viewers.push_back(v);
    return viewers;
}

TEST_F(FaxWiringTest, TheLogsViewOpensTheViewerOnTheSelectedFax) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("in")));
    WriteReceivedFax(dir_.File("in/FAXaaaaaa"), {30, 40, 50});
    struct TLook {
        std::vector<fax::TFaxViewer*> viewers;
        std::string status;
        size_t listed = 0;
    } look;
    WhenModal(
        [](void* data) {
            auto* l = static_cast<TLook*>(data);
            fax::TFaxRcvdLogDialog* log = fax::FaxReceiveLogDialog();
            if (!log)
                return;
            l->listed = log->Log().Entries().size();
            SendMessage(log->GetDlgItem(101), LB_SETSEL, 1, 0);
            ClickButton(log->GetHandle(), 102);
            l->viewers = OpenViewers();
            if (l->viewers.size() == 1)
                l->status = l->viewers.front()->StatusText();
            ClickButton(log->GetHandle(), 10);
        },
        &look);
    MainWindow()->CmFaxReceiveLog();
    EXPECT_EQ(look.listed, 1u);
    ASSERT_EQ(look.viewers.size(), 1u);
    EXPECT_EQ(look.status, "Page 1 of 3");
    EXPECT_EQ(look.viewers.front()->PageView().PageData().LineCount(), 30);
    EXPECT_EQ(OpenViewers().size(), 1u) << "the viewer outlives the log";
}

TEST_F(FaxWiringTest, TheLogsPrintSendsTheSelectedFaxIntoAPdf) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("in")));
    WriteReceivedFax(dir_.File("in/FAXaaaaaa"), {30, 40, 50});
    WriteReceivedFax(dir_.File("in/FAXbbbbbb"), {30});
    const std::string pdf = dir_.File("log.pdf");
    ASSERT_NE(Printer(), nullptr);
    Printer()->SetOutputFile(pdf);
    struct TLook {
        bool dialogSeen = false;
        size_t listed = 0;
    } look;
    WhenModal(
        [](void* data) {
            auto* l = static_cast<TLook*>(data);
            fax::TFaxRcvdLogDialog* log = fax::FaxReceiveLogDialog();
            if (!log)
                return;
            l->listed = log->Log().Entries().size();
            // The fax of three pages.
            for (size_t i = 0; i < l->listed; ++i)
                if (log->Log().Entries()[i].path.find("FAXaaaaaa") != std::string::npos)
                    SendMessage(log->GetDlgItem(101), LB_SETSEL, 1, LPARAM(i));
            // The print dialog, answered with OK.
            WhenModalOver(
                log->GetHandle(),
                [](void* data) {
                    static_cast<TLook*>(data)->dialogSeen = true;
                    ClickButton(ActiveModalDialog(), IDOK);
                },
                l);
            ClickButton(log->GetHandle(), 104);
            ClickButton(log->GetHandle(), 10);
        },
        &look);
    MainWindow()->CmFaxReceiveLog();
    Printer()->SetOutputFile("");
    EXPECT_EQ(look.listed, 2u);
    EXPECT_TRUE(look.dialogSeen);
    EXPECT_EQ(PdfPages(pdf), 3);
}

// A fax record whose rasterised-file name points outside the spool folder (a damaged or
// planted book): the dialer neither sends nor deletes that file; the document is rasterised
// anew into the spool folder, and the record keeps that name for a later attempt.
TEST_F(FaxWiringTest, ARecordsFileOutsideTheSpoolIsNeitherSentNorDeleted) {
    const std::string doc = dir_.File("letter.txt");
    std::ofstream(doc) << "A short letter\n";
    const std::string foreign = dir_.File("FAXkeepme");
    std::ofstream(foreign) << "not a fax";
    int32_t id = 0;
    {
        TPhoneBook book;
        ASSERT_EQ(book.OpenPhoneBook(dir_.File("zvwin.phn")), 1) << book.ErrorText();
        TFaxSendRecord job;
        std::strncpy(job.document, doc.c_str(), sizeof job.document - 1);
        std::strncpy(job.rasterFile, foreign.c_str(), sizeof job.rasterFile - 1);
        id = book.FaxFile()->Add(job);
        ASSERT_GT(id, 0);
        TPhoneEntry e = DefaultPhoneEntry();
        std::strcpy(e.SYSTEMNAME, "Far Office");
        std::strcpy(e.NUMBER[0], "5550100");
        e.FAXONLY = 1;
        e.FAXRECORD = id;
        ASSERT_GE(book.InsertEntry(e, 0), 0);
    }
    // The double knows no fax class: the attempt fails after rasterising.
    std::string spooled;
    MainWindow()->RunMacro("@DIAL ENTRY 1");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (DialingActive() && std::chrono::steady_clock::now() < end) {
        modem_.Service();
        TestApp().PumpWaitingMessages();
        const std::string now = FieldString(MainWindow()->FaxJob().rasterFile);
        if (now != foreign && !now.empty())
            spooled = now;
    }
    EXPECT_EQ(DialingActive(), 0);
    std::string kept;
    ASSERT_TRUE(hostfs::ReadWholeFile(foreign, kept));
    EXPECT_EQ(kept, "not a fax");
    ASSERT_FALSE(spooled.empty()) << "the document was rasterised anew";
    EXPECT_EQ(hostfs::JoinPath(FaxSpoolFolder(), hostfs::FileNamePart(spooled)), spooled);
    // The entry's record now names the spooled file, kept for the next attempt.
    EXPECT_TRUE(hostfs::FileExists(spooled));
    ASSERT_NE(ProgramPhoneBook(), nullptr);
    TFaxSendRecord back;
    ASSERT_EQ(ProgramPhoneBook()->FaxFile()->Read(back, id), 1);
    EXPECT_EQ(FieldString(back.rasterFile), spooled);
    std::remove(spooled.c_str());
    EXPECT_TRUE(modem_.Dialed().empty()) << "nothing is dialed without a fax modem";
}

} // namespace
