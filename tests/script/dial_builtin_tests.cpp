// The phonebook, dialer and transfer built-ins on a real phonebook file and a recording
// stand-in for the dialer and the transfer front end.
#include <gtest/gtest.h>

#include <cstring>

#include "phonebook/phone_book.h"
#include "script/runtime/dial_builtins.h"
#include "tests/script/runtime_support.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs the phonebook, dialing and transfer built-ins from compiled scripts and compares what a
// script prints with what the built-ins asked of a recording object. A built-in call goes from the
// executor through host_ to dial_, which works on services_, and that points at a real phonebook
// in a scratch folder. The recorder answers with settable values and notes the requests, so no
// dialing or transfer takes place. The fixture's objects outlive a single script, so dial counts,
// the dial list and the result code carry over between the scripts of one test unless the test
// resets them.
class TRecordingServices : public TScriptDialServices {
public:
    TPhoneBook* PhoneBook() override { return book; }
    // The member list is rebuilt on each call while dials keeps adding up, so dialed describes the
    // last call alone.
    bool StartDialing(TPhoneBook&, TPhoneGroup& list) override {
        ++dials;
        dialed.clear();
        for (int p = 0; p < kMaxPhoneEntries; ++p)
            if (list.IsMember(p))
                dialed.push_back(p);
        return true;
    }
    bool StartManualDial(const TPhoneEntry& entry) override {
        ++dials;
        manual = entry;
        return true;
    }
    int EmulationNumber() override { return 7; }
    int CurrentEntry() override { return current; }
    bool StartDownload(int16_t protocol, const std::string& name) override {
        starts.push_back("down " + std::to_string(protocol) + " " + name);
        return startWorks;
    }
    bool StartUpload(int16_t protocol, std::vector<std::string> files) override {
        std::string s = "up " + std::to_string(protocol);
        for (const std::string& f : files)
            s += " [" + f + "]";
        starts.push_back(s);
        return startWorks;
    }
    // Takes neither protocol nor names, so the log can show only that this route was chosen.
    bool StartBPlus() override {
        starts.push_back("bplus");
        return startWorks;
    }
    std::string DownloadFolder() override { return "/dl"; }
    std::string UploadFolder() override { return "/ul"; }
    uint16_t TransferResult() override { return result; }
    void SetTransferResult(uint16_t code) override { result = code; }

    TPhoneBook* book = nullptr;
    int dials = 0;
    std::vector<int> dialed;
    TPhoneEntry manual;
    int current = -1;
    bool startWorks = true;
    std::vector<std::string> starts;
    uint16_t result = 0;
};

class THost : public TFakeHost {
public:
    explicit THost(TScriptDialBuiltins& d) : dial(d) {
        // The lambda holds this object's address and the executor gets its built-ins through it,
        // so the host must stay in place while a script runs.
        builtin = [this](TScriptExecutor& x, int16_t n) { return dial.CallBuiltin(x, n); };
    }
    uint16_t TransferResult() override { return dial.TransferResult(); }
    TScriptDialBuiltins& dial;
};

// The texts are copied without a length check, so each must fit its field together with the
// closing zero.
TPhoneEntry Entry(const char* name, const char* user = "", const char* password = "") {
    TPhoneEntry e;
    std::strcpy(e.SYSTEMNAME, name);
    std::strcpy(e.NUMBER[0], "555");
    std::strcpy(e.USERID, user);
    std::strcpy(e.PASSWORD, password);
    return e;
}

class ScriptDial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(book_.OpenPhoneBook(dir_.File("calls")), 1);
        // A failed deletion leaves SetUp through the assertion, so the loop cannot spin on an
        // entry that stays.
        while (book_.Count() > 0) // a new book comes with an entry of its own
            ASSERT_EQ(book_.DeleteEntry(0), 1);
        const char* names[] = {"Alpha", "Bravo BBS", "Charlie", "Delta BBS", "Echo"};
        // Inserting at Count() appends, which fixes the indexes the tests rely on: Alpha is 0, the
        // two BBS entries are 1 and 3, Echo is 4.
        for (const char* n : names)
            ASSERT_GE(book_.InsertEntry(Entry(n, "user", "secret"), book_.Count()), 0);
        services_.book = &book_;
    }
    // Runs one slice of the script; what it printed then.
    std::string FirstSlice(TScriptExecutor& x) {
        // The console is not cleared here, so the caller has to empty it first to see this slice's
        // output alone.
        x.RunSlice();
        return host_.console;
    }
    // The executor lives only for this call, but services_ and dial_ keep their state, so a
    // following script sees what this one left.
    std::string Run(const std::string& source) {
        host_.console.clear();
        TScriptExecutor x(host_, CompileScript(source), "t", nullptr);
        RunToEnd(x);
        EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
        return host_.console;
    }

    // The order of these members matters: dial_ is built on services_ and host_ on dial_, and
    // destruction runs the other way, so the book goes before its folder.
    TScratchDir dir_;
    TPhoneBook book_;
    TRecordingServices services_;
    TScriptDialBuiltins dial_{services_};
    THost host_{dial_};
};

TEST_F(ScriptDial, DialEntryInsideTheBookDialsAndEndsTheSlice) {
    // Scripts count entries from 1 and the book from 0. With five entries, 1 and 5 dial members 0
    // and 4, while 0 and 6 are the nearest numbers outside.
    struct {
        int n;
        bool dials;
    } cases[] = {{1, true}, {5, true}, {0, false}, {6, false}, {-1, false}, {65536, false}};
    for (const auto& c : cases) {
        services_.dials = 0;
        host_.console.clear();
        TScriptExecutor x(host_,
                          CompileScript("DIAL ENTRY " + std::to_string(c.n) + "\nPRINT \"on\""),
                          "t", nullptr);
        // Dialing ends the slice; otherwise the script goes on in it.
        EXPECT_EQ(FirstSlice(x), c.dials ? "" : "on\n") << c.n;
        EXPECT_EQ(services_.dials, c.dials ? 1 : 0) << c.n;
        if (c.dials) {
            EXPECT_EQ(services_.dialed, std::vector<int>{c.n - 1});
        }
        // Dialing only suspends the script: the PRINT behind it still runs in a later slice.
        RunToEnd(x);
        EXPECT_EQ(host_.console, "on\n") << c.n;
    }
}

TEST_F(ScriptDial, DialNextNeedsMembers) {
    EXPECT_EQ(Run("PRINT DIALNEXT"), "0\n");
    EXPECT_EQ(services_.dials, 0);
    // The member is put into the dial list directly, without any DIAL command, and the true result
    // then prints as -1.
    dial_.DialList().AddMember(2);
    EXPECT_EQ(Run("PRINT DIALNEXT"), "-1\n");
    EXPECT_EQ(services_.dialed, std::vector<int>{2});
}

TEST_F(ScriptDial, DialGroupOfAnUnknownNameDialsNothing) {
    TPhoneGroup g;
    g.SetName("Boards");
    g.AddMember(1);
    g.AddMember(3);
    ASSERT_EQ(book_.Groups().AddGroup(g), 1);
    dial_.DialList().AddMember(4); // left by an earlier dial
    // The leftover member 4 would be dialed if a failed lookup went on with the old list.
    Run("DIAL GROUP \"nothing here\"");
    EXPECT_EQ(services_.dials, 0);
    // The name is found in another case than it was stored, and the expected members 1 and 3 show
    // that the leftover 4 is gone from the list.
    Run("DIAL GROUP \"boards\"");
    EXPECT_EQ(services_.dials, 1);
    EXPECT_EQ(services_.dialed, (std::vector<int>{1, 3}));
}

TEST_F(ScriptDial, DialSearchAndManual) {
    Run("DIAL SEARCH \"bbs\"");
    EXPECT_EQ(services_.dialed, (std::vector<int>{1, 3}));
    // The number has 25 characters; the field keeps the first 19, which end after 2233.
    Run("DIAL MANUAL \"1-800-555-0199-2233445566\"");
    EXPECT_EQ(services_.dials, 2);
    EXPECT_STREQ(services_.manual.NUMBER[0], "1-800-555-0199-2233"); // 19 characters
    // The 7 is what EmulationNumber() of the recorder returns, so a manual entry takes over the
    // current emulation.
    EXPECT_EQ(int(services_.manual.EMULATION), 7);
    EXPECT_STREQ(services_.manual.DEVICE, "-Current-");
    EXPECT_EQ(services_.manual.SYSTEMNAME[0], 0);
}

TEST_F(ScriptDial, LastConnectDataOfTheCurrentEntry) {
    const char* script = "PRINT \"[\"; LASTCONNECTUSERID; \"|\"; LASTCONNECTPASSWORD; \"]\"";
    // The recorder starts with -1 as its current entry, so both texts are empty rather than an
    // error.
    EXPECT_EQ(Run(script), "[|]\n");
    services_.current = 2;
    EXPECT_EQ(Run(script), "[user|secret]\n");
    services_.current = 99; // no entry there
    EXPECT_EQ(Run(script), "[|]\n");
}

TEST_F(ScriptDial, AddEntryCopiesTheRecordByName) {
    Run("DIM p AS PHONEENTRY\n"
        "p.SYSTEMNAME = \"New system\"\n"
        "p.NUMBER(1) = \"111\"\np.NUMBER(5) = \"555-5555\"\n"
        "p.USERID = \"me\"\np.PASSWORD = \"pw\"\n"
        "p.MEMOFILE = \"memo.txt\"\np.SCRIPTFILE = \"logon\"\np.MACROFILE = \"keys.mac\"\n"
        "p.RIPICONDIR = STRING(70, \"i\")\n"
        "p.EMULATION = 12\np.PROTOCOL = 7\np.FAXONLY = 0\np.RETRIES = -3\n"
        "p.DEVICE = \"Modem 2\"\np.CONNECTS = 70000\np.UPLOADS = 2\np.DOWNLOADS = 3\n"
        "p.LASTDATE = 123456\np.LASTTIME = 4000\np.ICONFILE = \"x.ico\"\np.ICONID = 4\n"
        "ADDENTRY p\n");
    // The new record is appended behind the five of SetUp, at index 5.
    ASSERT_EQ(book_.Count(), 6);
    const TPhoneEntry& e = *book_.EntryAt(5);
    EXPECT_STREQ(e.SYSTEMNAME, "New system");
    EXPECT_STREQ(e.NUMBER[0], "111");
    // NUMBER(1) in the script is NUMBER[0] here; the second number was not set and must arrive
    // empty.
    EXPECT_STREQ(e.NUMBER[1], "");
    EXPECT_STREQ(e.NUMBER[4], "555-5555");
    EXPECT_STREQ(e.USERID, "me");
    EXPECT_STREQ(e.PASSWORD, "pw");
    EXPECT_STREQ(e.MEMOFILE, "memo.txt");
    EXPECT_STREQ(e.SCRIPTFILE, "logon");
    EXPECT_STREQ(e.MACROFILE, "keys.mac");
    // The script assigns 70 characters and 65 of them are kept.
    EXPECT_EQ(std::string(e.RIPICONDIR), std::string(65, 'i'));
    EXPECT_EQ(int(e.EMULATION), 12);
    EXPECT_EQ(int(e.PROTOCOL), 7);
    EXPECT_EQ(int(e.RETRIES), -3);
    EXPECT_STREQ(e.DEVICE, "Modem 2");
    // 70000 does not fit in 16 bits, so a narrower copy of the field would show here.
    EXPECT_EQ(int(e.CONNECTS), 70000);
    EXPECT_EQ(int(e.UPLOADS), 2);
    EXPECT_EQ(int(e.DOWNLOADS), 3);
    EXPECT_EQ(int(e.LASTDATE), 123456);
    EXPECT_EQ(int(e.LASTTIME), 4000);
    EXPECT_STREQ(e.ICONFILE, "x.ico");
    EXPECT_EQ(int(e.ICONID), 4);
    // The script does not assign these two fields, and they must be stored as 0.
    EXPECT_EQ(int(e.FAXRECORD), 0);
    EXPECT_EQ(int(e.ICONRECORD), 0);
}

TEST_F(ScriptDial, LoadPhnKeepsTheOldBookOnFailure) {
    const std::string old = book_.FileName();
    // The folder in this path does not exist, so the new book cannot be created; the open one must
    // stay with all five entries.
    EXPECT_EQ(Run("PRINT LOADPHN(\"" + dir_.File("no/such/folder/x") + "\")"), "0\n");
    EXPECT_TRUE(book_.IsOpen());
    EXPECT_EQ(book_.FileName(), old);
    EXPECT_EQ(book_.Count(), 5);
    EXPECT_EQ(Run("PRINT LOADPHN(\"" + dir_.File("other") + "\")"), "-1\n");
    EXPECT_NE(book_.FileName(), old);
    EXPECT_EQ(book_.Count(), 1); // the entry a new book starts with
}

TEST_F(ScriptDial, TransferStartsAndTheirResults) {
    // Protocol 9 goes to the B Plus start whatever the name, while 10 and -1 give 8904 without any
    // start. An empty download name becomes the download folder. The upload text is split at
    // blanks, with the double and the trailing blank adding no empty name; a bare name gets the
    // upload folder in front, and C:\DATA\B.TXT becomes /DATA/B.TXT.
    struct {
        const char* call;
        bool works;
        const char* start; // "" none
        const char* printed;
    } cases[] = {
        {"DOWNLOAD(\"\", 7)", true, "down 7 /dl", "0"},
        {"RECEIVEFILE(\"GOT.BIN\", 1)", true, "down 1 GOT.BIN", "0"},
        {"DOWNLOAD(\"x\", 9)", true, "bplus", "0"},
        {"UPLOAD(\"A.TXT  C:\\DATA\\B.TXT \", 7)", true, "up 7 [/ul/A.TXT] [/DATA/B.TXT]", "0"},
        {"SENDFILE(\"a b\", 9)", true, "bplus", "0"},
        {"DOWNLOAD(\"x\", 10)", true, "", "8904"},
        {"UPLOAD(\"x\", -1)", true, "", "8904"},
        {"DOWNLOAD(\"x\", 1)", false, "down 1 x", "8904"},
    };
    for (const auto& c : cases) {
        services_.starts.clear();
        services_.startWorks = c.works;
        // The stale 2 must not be printed: a successful start resets the code to 0 and a refused
        // one sets 8904.
        services_.result = 2; // what an earlier transfer left
        host_.console.clear();
        TScriptExecutor x(host_, CompileScript(std::string("PRINT ") + c.call), "t", nullptr);
        x.RunSlice();
        // Refused transfers wait as well, so the script gets its result in a later slice in every
        // case of the table.
        EXPECT_EQ(x.WaitKind(), kWaitTransfer) << c.call;
        EXPECT_EQ(host_.console, "") << c.call;
        RunToEnd(x);
        EXPECT_EQ(host_.console, std::string(c.printed) + "\n") << c.call;
        EXPECT_EQ(services_.starts.empty() ? "" : services_.starts[0], c.start) << c.call;
    }
}

TEST_F(ScriptDial, TheTransferResultIsWhatTheTransferLeft) {
    TScriptExecutor x(host_, CompileScript("PRINT UPLOAD(\"f\", 1)"), "t", nullptr);
    x.RunSlice();
    ASSERT_EQ(x.WaitKind(), kWaitTransfer);
    // Set while the script waits, so it replaces the 0 of the start and is what UPLOAD returns.
    services_.result = 8102; // the user aborted it
    RunToEnd(x);
    EXPECT_EQ(host_.console, "8102\n");
}

} // namespace
