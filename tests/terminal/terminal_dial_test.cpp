// The program dials: @DIAL ENTRY n from the macro path goes through the terminal window's
// own pump and its Dialer window to a Hayes modem double on a pty standing in for COM1;
// on CONNECT the entry is applied; a second request while it dials starts nothing. The
// pty's carrier is the double's, through its modem-line channel, where a test heeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "phonebook/dialer.h"
#include "phonebook/dialer_window.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_window.h"
#include "phonebook/phone_window_dial.h"
#include "platform/comm/exact_rate.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/gadgets.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "terminal/text_window.h"
#include "terminal/tty_emulation.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "tests/transfer/pty_link.h"
#include "transfer/transfer_front_end.h"

namespace {

// Menu commands that wait for a quiet line: Upload, Download, Reset Modem, Auto Answer.
constexpr UINT kIdleCommands[] = {101, 103, 407, 408, 409};

class DialTest : public TProgramTest {
protected:
    void SetUp() override {
        TProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        TPhoneBook book;
        ASSERT_EQ(book.OpenPhoneBook(dir_.File("zvwin.phn")), 1) << book.ErrorText();
        for (int i = 0; i < 2; ++i) {
            TPhoneEntry e = DefaultPhoneEntry();
            std::snprintf(e.SYSTEMNAME, sizeof e.SYSTEMNAME, "Board %d", i + 1);
            std::snprintf(e.NUMBER[0], sizeof e.NUMBER[0], "555000%d", i + 1);
            e.EMULATION = kEmulationAvatar;
            ASSERT_GE(book.InsertEntry(e, i), 0);
        }
        TPhoneGroup night;
        std::snprintf(night.name, sizeof night.name, "Night");
        night.AddMember(1);
        ASSERT_EQ(book.Groups().AddGroup(night), 1);
        book.Close();
        if (startNow_)
            Start({});
    }
    void Configure() override { Settings().Devices[0].DelayAfter = 0; }
    // The program started as "zvwin" with these arguments, COM1 the modem.
    void Start(std::vector<std::string> args) {
        TProgramTest::Start(modem_.DevicePath(), std::move(args));
        terminal_ = MainWindow();
        ASSERT_NE(terminal_, nullptr);
    }
    // Runs the program's loop while it dials; look runs after every round.
    template <class F> void RunWhileDialing(F look) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (DialingActive() && std::chrono::steady_clock::now() < end) {
            modem_.Service();
            TestApp().PumpWaitingMessages();
            look();
        }
    }

    // Runs the program's loop and the double until done holds, for at most five seconds.
    template <class F> bool Until(F done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            modem_.Service();
            TestApp().PumpWaitingMessages();
        }
        return done();
    }
    // Dials entry 1 with carrier heeded, then hangs up with this hang-up string (DTR held low
    // 50 ms) and waits for the status bar's Offline; heard: the bytes the modem had before.
    void HangUpDuringACall(const char* hangup, size_t& heard) {
        TDevice& d = Settings().CurrentDevice;
        d.IgnoreCarrier = 0;
        d.ConfirmHangup = 0;
        d.DtrDelay = 50;
        std::snprintf(d.HangupString, sizeof d.HangupString, "%s", hangup);
        modem_.Script({THayesModem::Connect(9600)});
        terminal_->RunMacro("@DIAL ENTRY 1");
        RunWhileDialing([] {});
        ASSERT_TRUE(modem_.Online());
        ASSERT_TRUE(Until([] { return StatusPane(2) == "Online"; }));
        heard = modem_.Received().size();
        terminal_->SendMessage(WM_COMMAND, 403); // Hang Up
        EXPECT_TRUE(Until([] { return StatusPane(2) == "Offline"; }));
    }
    static std::string StatusPane(int pane) {
        return MainFrame()->StatusBar()->Pane(pane)->GetText();
    }

    bool startNow_ = true;
    THayesModem modem_;
    TMainWindow* terminal_ = nullptr;
};

TEST_F(DialTest, DialEntryDialsThroughTheProgramAndAppliesTheEntry) {
    modem_.Script({THayesModem::Connect(14400, {}, 400)});
    ASSERT_NE(terminal_->GetEmulationNumber(), kEmulationAvatar);
    terminal_->RunMacro("@DIAL ENTRY 1");
    ASSERT_EQ(DialingActive(), 1);
    EXPECT_FALSE(terminal_->IsIdle()) << "the commands that need a quiet line are greyed";

    bool windowSeen = false, asked = false, refused = false, busyMeanwhile = false;
    bool greyMeanwhile = true;
    std::vector<std::string> lines;
    RunWhileDialing([&] {
        if (auto* window = dynamic_cast<TDialerDialog*>(terminal_->Dialer().View())) {
            windowSeen = true;
            lines = window->Status()->Lines();
        }
        if (modem_.Dialing() && !asked) {
            // Requests while it dials: the macro commands and the phonebook's start.
            asked = true;
            terminal_->RunMacro("@DIAL ENTRY 2");
            terminal_->RunMacro("@MANUALDIAL 5559999");
            terminal_->RunMacro("@DIAL MANUAL 5559998");
            refused = !terminal_->StartDialing(*ProgramPhoneBook());
            MainFrame()->UpdateMenuItems();
            busyMeanwhile = !terminal_->IsIdle();
            for (UINT id : kIdleCommands)
                greyMeanwhile = greyMeanwhile && !MenuItemEnabled(*MainFrame(), id);
        }
    });
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(greyMeanwhile) << "Upload, Download, Reset Modem and Auto Answer wait";
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"5550001"}));
    EXPECT_EQ(modem_.Aborts(), 0) << "nothing was sent into the dial";
    EXPECT_TRUE(windowSeen);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Device  : CONNECT 14400"), lines.end());
    EXPECT_EQ(terminal_->Dialer().View(), nullptr) << "the window goes with the run";
    // The entry applied: current, counted, its emulation running.
    EXPECT_EQ(CurrentEntry(), 0);
    ASSERT_NE(ProgramPhoneBook(), nullptr);
    const int32_t first = ProgramPhoneBook()->EntryAt(0)->CONNECTS; // packed record
    const int32_t second = ProgramPhoneBook()->EntryAt(1)->CONNECTS;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(terminal_->GetEmulationNumber(), kEmulationAvatar);
    // ...and shown: the window draws the new emulation's cells, so the host's text appears.
    auto* tty = dynamic_cast<TTTYEmulation*>(terminal_->Emulation());
    ASSERT_NE(tty, nullptr);
    ASSERT_NE(terminal_->TextWindow(), nullptr);
    EXPECT_EQ(terminal_->TextWindow()->Buffer(), &tty->Buffer());
    EXPECT_EQ(terminal_->Session().ConnectSpeed(), 14400);
    EXPECT_TRUE(terminal_->IsIdle());
    MainFrame()->UpdateMenuItems();
    for (UINT id : kIdleCommands)
        EXPECT_TRUE(MenuItemEnabled(*MainFrame(), id)) << id;
}

TEST_F(DialTest, ManualDialDialsTheTypedNumberInTheManualDialer) {
    modem_.Script({THayesModem::Connect(2400)});
    terminal_->RunMacro("@MANUALDIAL 555-7777");
    ASSERT_EQ(DialingActive(), 1);
    bool manualWindow = false;
    RunWhileDialing([&] {
        if (auto* window = dynamic_cast<TDialerDialog*>(terminal_->Dialer().View()))
            manualWindow = manualWindow || window->GetCaption() == std::string("Manual Dialer");
    });
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"555-7777"}));
    EXPECT_TRUE(manualWindow);
    EXPECT_EQ(CurrentEntry(), -1) << "a typed number is no entry of the book";
    // An entry past the end of the book dials nothing.
    TPhoneBook* book = terminal_->OpenPhoneBook();
    ASSERT_NE(book, nullptr);
    terminal_->RunMacro("@DIAL ENTRY " + std::to_string(book->Count() + 1));
    EXPECT_EQ(DialingActive(), 0);
}

// A group and a search tag what they name, and only that is dialed.
TEST_F(DialTest, GroupAndSearchDialWhatTheyTag) {
    modem_.Script({THayesModem::Connect(9600), THayesModem::Connect(9600)});
    for (const char* macro : {"@DIAL GROUP night", "@DIAL SEARCH board 1"}) {
        SCOPED_TRACE(macro);
        terminal_->RunMacro(macro);
        EXPECT_EQ(DialingActive(), 1);
        RunWhileDialing([] {});
        EXPECT_EQ(DialingActive(), 0);
        modem_.HangUp(); // back to commands for the next dial
    }
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"5550002", "5550001"}));
    // A group that does not exist starts nothing.
    terminal_->RunMacro("@DIAL GROUP Day");
    EXPECT_EQ(DialingActive(), 0);
}

// Continuous dialing on the line's own carrier: when the call drops, the program's status
// update sees the carrier go and sets the dialer going again over the entries still tagged.
TEST_F(DialTest, CarrierLossResumesAContinuousRun) {
    Settings().CurrentDevice.IgnoreCarrier = 0;
    TPhoneBook* book = terminal_->OpenPhoneBook();
    ASSERT_NE(book, nullptr);
    TPhoneGroup night;
    ASSERT_EQ(book->Groups().GetGroup("Night", night), 1);
    night.AddMember(0);
    night.continuous = 1;
    ASSERT_EQ(book->Groups().WriteGroup(book->Groups().FindGroup("Night"), night), 1);
    modem_.Script({THayesModem::Connect(9600), THayesModem::Connect(4800)});
    terminal_->RunMacro("@DIAL GROUP Night");
    RunWhileDialing([] {});
    ASSERT_EQ(modem_.Dialed(), (std::vector<std::string>{"5550001"}));
    ASSERT_TRUE(Until([] { return StatusPane(2) == "Online"; }));
    // The far end hangs up: carrier goes, and NO CARRIER comes.
    modem_.LoseCarrier();
    ASSERT_TRUE(Until([] { return DialingActive() != 0; })) << "the carrier loss resumed dialing";
    RunWhileDialing([] {});
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"5550001", "5550002"}));
    const int32_t connects = book->EntryAt(1)->CONNECTS; // packed record
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(book->TagSet().IsMember(0));
    EXPECT_FALSE(book->TagSet().IsMember(1));
    EXPECT_TRUE(Until([] { return StatusPane(2) == "Online"; }));
}

// Hang Up drops DTR: the modem ends the call and the status bar says Offline.
TEST_F(DialTest, HangUpDropsDtrAndTheCallEnds) {
    size_t heard = 0;
    ASSERT_NO_FATAL_FAILURE(HangUpDuringACall("DTR", heard));
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_FALSE(modem_.Online());
    EXPECT_EQ(modem_.Received().size(), heard) << "a DTR hang-up sends nothing";
    ASSERT_FALSE(modem_.LineEvents().empty());
    EXPECT_TRUE(modem_.LineEvents().back().on) << "DTR up again";
    EXPECT_EQ(DialingActive(), 0);
}

// A hang-up string of a modem that hangs up on its escape: a second and a half of silence
// (the modem's guard time is one second), "+++", as long again, then ATH0. The call ends
// without DTR moving; the double saw the escape only because the pauses were on the line.
TEST_F(DialTest, HangUpByTheEscapeAndAthEndsTheCall) {
    size_t heard = 0;
    ASSERT_NO_FATAL_FAILURE(HangUpDuringACall("^~^~^~+++^~^~^~ATH0^M", heard));
    EXPECT_EQ(modem_.Received().substr(heard), "+++ATH0\r");
    EXPECT_EQ(modem_.Escapes(), 1);
    EXPECT_FALSE(modem_.Online()) << "ATH0 ended the call";
    EXPECT_FALSE(modem_.Carrier());
    EXPECT_EQ(modem_.DtrDrops(), 0) << "the escape needs no DTR";
}

// The program ends during a call: its port closes as a serial line's does, dropping DTR,
// and the modem ends the call.
TEST_F(DialTest, EndingTheProgramOnlineDropsDtr) {
    modem_.Script({THayesModem::Connect(9600)});
    terminal_->RunMacro("@DIAL ENTRY 1");
    RunWhileDialing([] {});
    ASSERT_TRUE(modem_.Online());
    Quit();
    EXPECT_TRUE(modem_.AwaitPortClose(2000)) << "the port closed";
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_FALSE(modem_.Online());
}

// The phonebook window's Dial reaches this dialer: the tagged entry is dialed.
TEST_F(DialTest, ThePhonebookWindowsDialReachesTheDialer) {
    TPhoneBook* book = terminal_->OpenPhoneBook();
    ASSERT_NE(book, nullptr);
    book->TagSet().AddMember(1);
    modem_.Script({THayesModem::Connect(9600)});
    EXPECT_TRUE(DialRequest().DialTagged(terminal_, *book));
    RunWhileDialing([] {});
    EXPECT_EQ(modem_.Dialed(), (std::vector<std::string>{"5550002"}));
}

// After CONNECT the double hands the line to the standard Ymodem batch sender; each file
// downloaded counts into the entry dialed.
TEST_F(DialTest, DownloadsAfterTheConnectionCountIntoTheEntryDialed) {
    if (!hostfs::FileExists("/usr/bin/sb"))
        GTEST_SKIP() << "lrzsz is not installed";
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
    const std::string data = RandomBytes(20000, 3);
    WriteFile(dir_.File("peer/one.bin"), data);
    WriteFile(dir_.File("peer/two.txt"), "after the call\n");
    modem_.Script({THayesModem::Connect(14400, "/ARQ")});
    modem_.HandLineToProgram();
    Settings().CurrentDevice.DteLocked = 0; // the line follows the connect speed
    terminal_->RunMacro("@DIAL ENTRY 2");
    RunWhileDialing([] {});
    ASSERT_EQ(CurrentEntry(), 1);
    ASSERT_TRUE(modem_.Online());
    EXPECT_EQ(GetExactRate(modem_.LineFd()), 14400u) << "the line runs at the connect speed";
    {
        TPeerProcess peer({"sb", "-q", "one.bin", "two.txt"}, modem_.ProgramInput(),
                          dir_.File("peer"), dir_.File("peer.log"), modem_.ProgramOutput());
        ASSERT_EQ(StartDownload(kProtoYmodem, DownloadFolder()), kStartRunning);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (terminal_->Transfer() && std::chrono::steady_clock::now() < end) {
            modem_.Service();
            TestApp().PumpWaitingMessages();
        }
        EXPECT_EQ(terminal_->Transfer(), nullptr) << "the batch did not end";
        for (int i = 0; i < 50; ++i) {
            modem_.Service();
            TestApp().PumpWaitingMessages();
        }
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(dir_.File("peer.log"));
    }
    EXPECT_TRUE(ReadFile(hostfs::JoinPath(DownloadFolder(), "one.bin")) == data);
    const TPhoneEntry* dialed = ProgramPhoneBook()->EntryAt(1);
    const TPhoneEntry* other = ProgramPhoneBook()->EntryAt(0);
    ASSERT_TRUE(dialed && other);
    const int32_t downloads = dialed->DOWNLOADS, uploads = dialed->UPLOADS; // packed record
    const int32_t otherDownloads = other->DOWNLOADS;
    EXPECT_EQ(downloads, 2);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(otherDownloads, 0);
}

// The program ends while a dial waits for its answer: the run and its window go with the
// terminal window.
TEST_F(DialTest, ClosingWhileDialingEndsTheRun) {
    modem_.Script({THayesModem::Silence()});
    terminal_->RunMacro("@DIAL ENTRY 1");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!modem_.Dialing() && std::chrono::steady_clock::now() < end) {
        modem_.Service();
        TestApp().PumpWaitingMessages();
    }
    ASSERT_TRUE(modem_.Dialing());
    ASSERT_NE(terminal_->Dialer().View(), nullptr);
    TearDown();
    EXPECT_EQ(DialingActive(), 0);
    EXPECT_EQ(ProgramPhoneBook(), nullptr) << "the window's phonebook went with it";
}

// The program started with a phonebook or a group file on its command line.
class CommandLineTest : public DialTest {
protected:
    CommandLineTest() { startNow_ = false; }
    // Starts the program with the arguments, the modem answering the first dial, and runs
    // it while it dials; a box it is expected to show is recorded and closed.
    void StartAndDial(std::vector<std::string> args, bool boxExpected = false) {
        modem_.Script({THayesModem::Connect(9600)});
        gBoxes.clear();
        if (boxExpected)
            WhenModal(RecordBox, nullptr);
        Start(std::move(args));
        RunWhileDialing([] {});
    }
    static void RecordBox(void*) {
        HWND box = ActiveModalDialog();
        gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
        ClickButton(box, IDOK);
    }
    static inline std::vector<std::string> gBoxes;
};

TEST_F(CommandLineTest, AnEntryNumberOrTextDialsWhatItSelects) {
    struct TCase {
        std::vector<std::string> args;
        std::string dialed; // empty: nothing
    };
    const TCase cases[] = {
        {{"zvwin.phn", "2"}, "5550002"},       // the second entry
        {{"zvwin.phn", "Board 1"}, "5550001"}, // not a number: the entries holding the text
        {{"zvwin.phn", "5550002"}, "5550002"}, // no such entry: the number as a text
        {{"zvwin.phn"}, ""},                   // no selector: the book opens, nothing dials
        {{"zvwin.grp", "night"}, "5550002"},   // a group of the book beside the group file
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const size_t dialedBefore = modem_.Dialed().size();
        const size_t heardBefore = modem_.Received().size();
        StartAndDial(c.args);
        EXPECT_EQ(DialingActive(), 0);
        EXPECT_TRUE(gBoxes.empty()) << gBoxes.front();
        const std::vector<std::string> dialed(modem_.Dialed().begin() + long(dialedBefore),
                                              modem_.Dialed().end());
        EXPECT_EQ(dialed, c.dialed.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.dialed});
        ASSERT_NE(ProgramPhoneBook(), nullptr);
        EXPECT_EQ(hostfs::FileNamePart(ProgramPhoneBook()->FileName()), "zvwin.phn");
        if (!c.dialed.empty()) {
            // The modem heard its initialisation before the dial, and nothing of it after.
            const std::string heard = modem_.Received().substr(heardBefore);
            const size_t dial = heard.find("ATDT" + c.dialed);
            ASSERT_NE(dial, std::string::npos) << heard;
            EXPECT_LT(heard.find("ATZ\r"), dial) << heard;
            EXPECT_EQ(heard.find("ATZ", dial), std::string::npos) << heard;
            EXPECT_EQ(modem_.Aborts(), 0);
        }
        TearDown();
        modem_.HangUp();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
    }
}

TEST_F(CommandLineTest, ABookThatDoesNotOpenOrAMissingGroupIsReportedAndNothingDials) {
    // A file too short for a phonebook's header and index.
    {
        std::FILE* f = std::fopen(dir_.File("broken.phn").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a phonebook", f);
        std::fclose(f);
    }
    StartAndDial({"broken.phn", "1"}, true);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].rfind("Unable to open phonebook.", 0), 0u) << gBoxes[0];
    EXPECT_TRUE(modem_.Dialed().empty());
    TearDown();

    ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
    StartAndDial({"zvwin.grp", "Day"}, true);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "The group Day is not in the phonebook " + dir_.File("zvwin.phn") + ".");
    EXPECT_TRUE(modem_.Dialed().empty());
    EXPECT_EQ(DialingActive(), 0);
}

// The phonebook window at start: there when the settings ask for it, not otherwise.
TEST_F(CommandLineTest, ThePhonebookWindowOpensAtStartOnlyWhenTheSettingSaysSo) {
    for (int atStartup : {1, 0}) {
        SCOPED_TRACE(atStartup);
        ASSERT_TRUE(LoadConfig().status == TConfigLoadStatus::Loaded);
        Settings().Config.PhonebookAtStartup = uint16_t(atStartup);
        ASSERT_TRUE(SaveConfig());
        Start({});
        TPhoneFrameWindow* window = PhoneWindowPointer();
        EXPECT_EQ(window != nullptr, atStartup == 1);
        if (window) {
            EXPECT_EQ(&window->Client()->Book(), ProgramPhoneBook());
            EXPECT_EQ(hostfs::FileNamePart(ProgramPhoneBook()->FileName()), "zvwin.phn");
            window->Destroy();
        }
        TearDown();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
    }
}

} // namespace
