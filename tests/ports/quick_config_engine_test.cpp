// The modem database, the wizard's caret notation, the modem probe and the reading of
// modem replies: tables read as they should, and no wait outlasts its time-out.
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/clock.h"
#include "platform/sys/host_files.h"
#include "ports/modem_database.h"
#include "ports/modem_probe.h"
#include "tests/support/fake_port.h"

namespace {

// A clock that moves one day tick every time it is read, so a wait runs through its
// time-out without the test sleeping.
class TSteppingClock : public TClockSource {
public:
    // Registering this makes the object the program's clock for as long as it lives, so a test
    // declares it before anything that waits. The destructor passes null so that no later reader
    // reaches a dead object.
    TSteppingClock() { SetClockSource(this); }
    ~TSteppingClock() override { SetClockSource(nullptr); }
    // A reading adds 55 ms, about one day tick, so a wait measured in milliseconds ends after
    // roughly as many readings as one measured in ticks.
    uint32_t Milliseconds() override { return ms_ += 55; }
    // Only the returned value wraps at kDayTicks. The counter itself runs on, so a test can
    // subtract two of its values to learn how often the clock was read.
    uint32_t DayTicks() override { return ticks_++ % kDayTicks; }
    uint32_t ticks_ = 1000;
    uint32_t ms_ = 0;
};

// A field that fills its whole array has no terminating zero, so the length is capped at n rather
// than left to strlen.
std::string Str(const char* field, size_t n) {
    return std::string(field, strnlen(field, n));
}
// Takes the array itself: given a pointer, sizeof would measure the pointer and cut the text
// there.
#define S(f) Str(f, sizeof f)

TEST(ModemDatabase, DefaultsModelsAndFixedFields) {
    // Lines before the first "@" are defaults for the models, and a model's own lines follow its
    // "@" line. The title is skipped although it holds an equals sign, and the CRLF ending, the
    // leading blanks and the unknown key must do no harm.
    const char* table = "Title line=is never read\n"
                        "XonXoffFlow=TRUE\n"
                        "Connect=CONNECT\r\n"
                        "  ModemDialPrefix=ATDT\n"
                        "Unknown=ignored\n"
                        "@First\n"
                        "ShortName=first\n"
                        "@Second model\n"
                        "XonXoffFlow=FALSE\n"
                        "Baud=600\n"
                        "FaxBaud=19200\n"
                        "ShortName=A name longer than twenty\n"
                        "DtrDelay=  250\n"
                        "BreakDelay=x\n"
                        "ModemReset=ATZ^M\n";
    TDdtWork w;
    // Sections count from 1, so 2 is "Second model". The ShortName of "First" must not leak into
    // it.
    ASSERT_TRUE(ParseDdtSection(table, 2, w));
    const TDevice& d = w.Device;
    EXPECT_EQ(int(d.XonXoff), 1); // the model cannot clear a default's flag
    EXPECT_EQ(int(d.BaudIndex), 3);
    EXPECT_EQ(int(d.FaxCapable), 0);
    EXPECT_EQ(int(d.FaxBaudIndex), 3);
    // The name in the table has 25 characters and the record keeps the first 20.
    EXPECT_EQ(S(d.Name), "A name longer than t");
    EXPECT_EQ(S(d.ConnectMessage), "CONNECT");
    EXPECT_EQ(S(d.DialPrefix), "ATDT");
    // The caret notation is stored as written. Turning ^M into a carriage return is left to
    // SendCaretString, when the string is sent.
    EXPECT_EQ(S(d.InitString), "ATZ^M");
    EXPECT_EQ(int(d.DtrDelay), 250);
    // "x" is not a number and reads as 0, while the blanks before 250 are skipped.
    EXPECT_EQ(int(d.BreakLength), 0);
    // No line of the table sets this field or the ones checked after it, so these are the fixed
    // values a parsed record starts from.
    EXPECT_EQ(S(d.RedialInterrupt), "RING");
    EXPECT_EQ(int(d.DelayDuring), 60);
    EXPECT_EQ(int(d.DelayAfter), 10);
    EXPECT_EQ(int(d.DataBits), 1);
    EXPECT_EQ(int(d.ConfirmHangup), 1);
    EXPECT_EQ(int(d.Duplex), 1);
    // The table has two models: 3 lies past the last, and 0 names none because counting starts at
    // 1.
    EXPECT_FALSE(ParseDdtSection(table, 3, w));
    EXPECT_FALSE(ParseDdtSection(table, 0, w));
    EXPECT_EQ(ParseDdtModels(table), (std::vector<std::string>{"First", "Second model"}));
}

TEST(ModemDatabase, NumbersRatesAndLineLimits) {
    struct {
        const char* text;
        // Text without digits gives 0, and a value too big for 32 bits stops at the nearest limit.
        // The lower limit is written as a subtraction because 2147483648 alone does not fit an
        // int.
        int32_t value;
    } numbers[] = {{"  42", 42},
                   {"-7", -7},
                   {"abc", 0},
                   {"99999999999", 2147483647},
                   {"-99999999999", -2147483647 - 1}};
    for (const auto& n : numbers)
        EXPECT_EQ(ParseDdtNumber(n.text), n.value) << n.text;
    EXPECT_EQ(DdtBaudIndex(115200), 9);
    EXPECT_EQ(DdtBaudIndex(230400), 10);
    EXPECT_EQ(DdtFaxBaudIndex(14400), 5);

    std::string table = "t\n@m\n";
    // Fifteen lines, AT0 to AT14, are one more than the record keeps.
    for (int i = 0; i < 15; ++i)
        table += "ModemInit=AT" + std::to_string(i) + "\n";
    // Sixteen lines, S0 to S15. The check on S14 below shows that the surplus S15 did not
    // overwrite an earlier slot.
    for (int i = 0; i < 16; ++i)
        table += "SwitchSet=S" + std::to_string(i) + "\n";
    TDdtWork w;
    ASSERT_TRUE(ParseDdtSection(table, 1, w));
    EXPECT_EQ(S(w.InitLines[13]), "AT13"); // the fifteenth is not kept
    EXPECT_EQ(S(w.SwitchLines[14]), "S14");
}

// Reads the table that ships with the program, so a change to its models, their order or their
// set-up strings has to be matched here.
TEST(ModemDatabase, ShippedTableHasTheGenericModels) {
    std::vector<std::string> models;
    ASSERT_TRUE(ReadDdtModels(ZV_MODEM_DATABASE, models));
    ASSERT_EQ(models.size(), 4u);
    struct {
        int model;
        const char* name;
        uint16_t fax, faxBaud;
        const char* init;
        const char* prefix;
    } expected[] = {{1, "Hayes compatible", 0, 3, "ATZ^M", "ATDT"},
                    {2, "Fax modem class 1", 1, 5, "ATZ^M", "ATDT"},
                    {3, "Fax modem class 2", 1, 3, "ATZ^M", "ATDT"},
                    {4, "Direct cable", 0, 3, "", ""}};
    for (const auto& e : expected) {
        TDdtWork w;
        // The work record is new for each model, so nothing read for one can make the check of the
        // next pass.
        ASSERT_TRUE(ReadDdtSection(ZV_MODEM_DATABASE, e.model, w));
        EXPECT_EQ(S(w.Device.Name), e.name);
        EXPECT_EQ(int(w.Device.FaxCapable), e.fax) << e.name;
        EXPECT_EQ(int(w.Device.FaxBaudIndex), e.faxBaud) << e.name;
        EXPECT_EQ(S(w.Device.InitString), e.init) << e.name;
        EXPECT_EQ(S(w.Device.DialPrefix), e.prefix) << e.name;
        EXPECT_EQ(int(w.Device.CtsRts), 1) << e.name;
    }
    TDdtWork fax2;
    ASSERT_TRUE(ReadDdtSection(ZV_MODEM_DATABASE, 3, fax2));
    // Set-up lines keep their order in the table, so index 2 is the third ModemInit line of the
    // class 2 model.
    EXPECT_EQ(S(fax2.InitLines[2]), "AT+FCLASS=0^M");
    EXPECT_NE(S(fax2.SwitchLines[0]).find("includes 2"), std::string::npos);
}

std::vector<uint32_t> gPauses;
// Passed in place of a real sleep. The callback receives only the duration, so it records into a
// global.
void RecordPause(uint32_t ms) {
    gPauses.push_back(ms);
}

// A caret and a letter of either case send the control character: M is 77, less 64 gives 13, a
// carriage return. "^^" sends one caret and "^~" sends nothing but pauses 600 ms. A caret before
// another character, or at the end, goes out unchanged.
TEST(CaretString, WizardNotation) {
    struct {
        const char* text;
        std::string bytes;
        size_t pauses;
    } cases[] = {
        {"AT^M", "AT\r", 0}, {"^^", "^", 0},      {"a^~b", "ab", 1}, {"^m^[", "\r\x1b", 0},
        {"^1", "^1", 0},     {"end^", "end^", 0}, {"^|", "^|", 0}, // the emulation's caret is not
                                                                   // the wizard's
    };
    for (const auto& c : cases) {
        TFakePort port;
        // The list is shared by the cases, so pauses left from the one before would spoil the
        // count.
        gPauses.clear();
        SendCaretString(port, c.text, RecordPause);
        EXPECT_EQ(port.TakeSent(), c.bytes) << c.text;
        EXPECT_EQ(gPauses.size(), c.pauses) << c.text;
        for (uint32_t ms : gPauses)
            EXPECT_EQ(ms, 600u);
    }
    TFakePort full(8192, 2);
    SendCaretString(full, "ATZ", nullptr);
    full.HoldOutput(true);
    // Three is the full length of "ATZ", so a shortened send passes as well. What matters is that
    // the call came back.
    EXPECT_LE(full.TakeSent().size(), 3u);
}

TEST(ModemProbe, AnswersAndSilence) {
    // Installed before the probes, since the silent and the stuck port are left only when the
    // time-out has run out.
    TSteppingClock clock;
    TFakePort modem;
    modem.ReplyTo("AT\r", "\r\nOK\r\n");
    EXPECT_TRUE(ProbeModem(modem));
    // The answer to the first AT ends the probe, so the command went out once.
    EXPECT_EQ(modem.TakeSent(), "AT\r");
    TFakePort silent;
    EXPECT_FALSE(ProbeModem(silent));
    TFakePort stuck;
    // Here the command cannot even leave, and the probe must still give up instead of waiting for
    // room.
    stuck.HoldOutput(true);
    EXPECT_FALSE(ProbeModem(stuck));
}

// A line that never stops talking.
class TChatterPort : public TFakePort {
public:
    // Each poll brings another complete line, so waiting for the port to fall quiet would never
    // end.
    void Poll() override { PeerSends("noise\r"); }
};

TEST(ModemReplies, LinesQuietAndChatter) {
    TSteppingClock clock;
    TFakePort modem;
    // The empty lines around OK are dropped. The 100 characters come back as one line cut to
    // kReplyLineLength, and the rest is discarded rather than returned as a further line.
    modem.PeerSends("\r\nOK\r\n" + std::string(100, 'x') + "\r");
    std::vector<std::string> lines;
    CollectModemReplies(modem, [&](const std::string& l) { lines.push_back(l); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "OK");
    EXPECT_EQ(lines[1].size(), kReplyLineLength);

    TChatterPort chatter;
    lines.clear();
    // The counter rises by one per reading of the clock, so the difference is the number of
    // readings the call made.
    const uint32_t before = clock.ticks_;
    CollectModemReplies(chatter, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(lines.empty());
    EXPECT_LT(clock.ticks_ - before, 100000u); // ended by its limit, not by the line
}

} // namespace
