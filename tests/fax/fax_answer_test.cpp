// Fax modem detection, answering a call and the automatic receiver, on a scripted modem and
// the test clock.
#include "fax/fax_answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "fax/class1_fax.h"
#include "fax/class2_fax.h"
#include "platform/sys/host_files.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;
using namespace fax;

namespace {

const std::string kOk = Answer("OK");

class TTestHost : public TAutoFaxHost {
public:
    std::vector<uint16_t> messages, logStatuses;
    std::vector<std::string> logged;
    TRecordingStatus::TLog receiveLog;
    int statusViews = 0, stops = 0, plays = 0;
    std::string folder;

    void MessageBox(uint16_t id) override { messages.push_back(id); }
    std::unique_ptr<TFaxStatusView> CreateReceiveStatus() override {
        ++statusViews;
        return std::make_unique<TRecordingStatus>(receiveLog);
    }
    bool SoftwareFlow() override { return false; }
    void ShowLogStatus(uint16_t id) override { logStatuses.push_back(id); }
    void StopAutoReceive() override { ++stops; }
    int32_t FaxSpeed() override { return 14400; }
    std::string LocalId() override { return "5551234"; }
    std::string ReceiveFolder() override { return folder; }
    void PlayFaxReceived() override { ++plays; }
    void AddToLog(const std::string& path) override { logged.push_back(path); }
};

struct TAnswerTest : ::testing::Test {
    TManualClock clock;
    TFakePort port;
    TScratchDir dir;
    TTestHost host;
};

TEST_F(TAnswerTest, TheClassListChoosesTheEngine) {
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        int modemClass; // 0 none
        size_t queries;
    } cases[] = {
        {"0,1,2: class 2", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0,1,2") + kOk}}, 2, 1},
        {"0,1: class 1", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0,1") + kOk}}, 1, 1},
        {"2 alone", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("2") + kOk}}, 2, 1},
        {"0 alone: none", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0") + kOk}}, 0, 1},
        {"ERROR: none", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("ERROR")}}, 0, 1},
        {"2.0 and ranges count for nothing",
         {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0,1.0,2.0,(0-2)") + kOk}},
         0,
         1},
        {"the echo is read over",
         {{"ATE0V1\r", "ATE0V1\r\n" + kOk}, {"AT+FCLASS=?\r", Answer("0,1") + kOk}},
         1,
         1},
        {"a RING before the query repeats it",
         {{"ATE0V1\r", kOk},
          {"AT+FCLASS=?\r", Answer("RING")},
          {"AT+FCLASS=?\r", Answer("0,1,2") + kOk}},
         2,
         2},
        {"a RING for the echo check repeats it",
         {{"ATE0V1\r", Answer("RING")}, {"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("1") + kOk}},
         1,
         1},
        {"silence: none", {}, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, c.steps);
        const long before = modem.Turns();
        std::unique_ptr<TAbstractFax> engine = DetectFaxModem(line, 9600, true, "1", false);
        EXPECT_EQ(engine ? engine->GetModemClass() : 0, c.modemClass);
        EXPECT_LE(modem.Turns() - before, 4 * 95);
        size_t queries = 0;
        for (size_t at = 0; (at = line.Sent().find("AT+FCLASS=?\r", at)) != std::string::npos; ++at)
            ++queries;
        EXPECT_EQ(queries, c.queries);
        modem.Add(HangupSteps());
    }
}

// A class 2 call from its +FCON to the modem's hang-up report, one page.
std::vector<TModemStep> Class2Call(const std::string& connect) {
    const std::string page = std::string("\x00\x08\x12\x34", 4) + "\x00\x08\x80\x00\x08\x80";
    return {
        {"", Answer(connect) + Answer("+FTSI:\"5550100\"") + Answer("+FDCS:0,3,0,2,0,0,0,0") + kOk},
        {"AT+FDR\r", Answer("CONNECT")},
        {"\x12", Escaped(page) + Answer("+FPTS:1") + Answer("+FET:2") + kOk},
        {"AT+FDR\r", Answer("+FHNG:0") + kOk},
    };
}

TEST_F(TAnswerTest, TheSecondRingRepeatsTheAnswer) {
    const std::string path = ReserveReceivedFaxFile(dir.Path());
    TScriptedFaxModem modem(
        port, clock, {{"ATA\r", Answer("RING")}, {"", Answer("RING") + Answer("NO ANSWER")}});
    modem.Add({{"ATA\r", ""}});
    modem.Add(Class2Call("+FCON"));
    modem.Add(HangupSteps());
    auto engine = std::make_unique<TClass2Fax>(port, 9600, true, "999", false);
    EXPECT_TRUE(AnswerFaxCall(host, port, std::move(engine), path)) << modem.Waiting();
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    EXPECT_EQ(port.flushes[0], 2);
    EXPECT_EQ(port.flushes[1], 2);
    TFaxFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Pages().size(), 1u);
    EXPECT_STREQ(file.Header().remoteId, "5550100");
}

TEST_F(TAnswerTest, CallsThatNeverConnectLeaveNoFile) {
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        size_t answers;
    } cases[] = {
        {"rings in lower case are no rings", {{"ATA\r", Answer("ring") + Answer("ring")}}, 1},
        {"CONNECT must be the whole line",
         {{"ATA\r", Answer("CONNECT 9600") + Answer("+FCON ")}},
         1},
        {"silence", {}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        const std::string path = ReserveReceivedFaxFile(dir.Path());
        ASSERT_TRUE(hostfs::FileExists(path));
        TScriptedFaxModem modem(line, clock, c.steps);
        modem.Add(HangupSteps());
        auto engine = std::make_unique<TClass2Fax>(line, 9600, true, "999", false);
        const long before = modem.Turns();
        EXPECT_FALSE(AnswerFaxCall(host, line, std::move(engine), path));
        EXPECT_LE(modem.Turns() - before, 3 * 600) << "30 s of quiet end the attempt";
        EXPECT_FALSE(hostfs::FileExists(path));
        size_t answers = 0;
        for (size_t at = 0; (at = line.Sent().find("ATA\r", at)) != std::string::npos; ++at)
            ++answers;
        EXPECT_EQ(answers, c.answers);
    }
}

TEST_F(TAnswerTest, WithoutAnEngineTheModemIsDetectedFirst) {
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        std::vector<uint16_t> messages;
        bool received;
    } cases[] = {
        {"no fax modem",
         {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0") + kOk}},
         {kStrNoFaxModem},
         false},
        {"the answer set-up refused",
         {{"ATE0V1\r", kOk},
          {"AT+FCLASS=?\r", Answer("0,2") + kOk},
          {"ATE0V1Q0\r", kOk},
          {"AT+FCLASS=2\r", Answer("ERROR")}},
         {kStrModemInitFailed},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHost h;
        TFakePort line;
        const std::string path = ReserveReceivedFaxFile(dir.Path());
        TScriptedFaxModem modem(line, clock, c.steps);
        modem.Add(HangupSteps());
        EXPECT_EQ(AnswerFaxCall(h, line, nullptr, path, "Acme"), c.received);
        EXPECT_EQ(h.messages, c.messages);
        EXPECT_FALSE(hostfs::FileExists(path));
        EXPECT_EQ(line.Sent().find("ATA\r"), std::string::npos);
    }
    // Detected and prepared, it answers with the receive progress shown.
    TScriptedFaxModem modem(port, clock,
                            {{"ATE0V1\r", kOk},
                             {"AT+FCLASS=?\r", Answer("0,1,2") + kOk},
                             {"ATE0V1Q0\r", kOk},
                             {"AT+FCLASS=2\r", kOk},
                             {"AT+FLID=\"Acme\"\r", kOk},
                             {"AT+FCR=1;+FBOR=1;+FDCC=1\r", kOk},
                             {"ATA\r", ""}});
    modem.Add(Class2Call("CONNECT"));
    modem.Add(HangupSteps());
    const std::string path = ReserveReceivedFaxFile(dir.Path());
    EXPECT_TRUE(AnswerFaxCall(host, port, nullptr, path, "Acme")) << modem.Waiting();
    EXPECT_EQ(host.statusViews, 1);
    EXPECT_EQ(host.receiveLog.statuses.back(), kStrFaxCompleted);
    EXPECT_TRUE(host.receiveLog.deleted);
}

TEST_F(TAnswerTest, TheReceiveFolderIsMadeWhenMissing) {
    const std::string folder = dir.File("incoming");
    const std::string path = ReserveReceivedFaxFile(folder);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder));
    const std::string name = hostfs::FileNamePart(path);
    EXPECT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 3), "FAX");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReserveReceivedFaxFile(folder), path);
}

// --- The automatic receiver --------------------------------------------------------------

std::vector<TModemStep> Class2Ready() {
    return {{"ATE0V1\r", kOk},
            {"AT+FCLASS=?\r", Answer("0,1,2") + kOk},
            {"ATE0V1Q0\r", kOk},
            {"AT+FCLASS=2\r", kOk},
            {"AT+FLID=\"5551234\"\r", kOk},
            {"AT+FCR=1;+FBOR=1;+FDCC=1\r", kOk}};
}

// Polls as the receive log does on each tick, the line moving between.
void Poll(TAutoFaxManager& manager, TScriptedFaxModem& modem, int polls) {
    for (int i = 0; i < polls; ++i) {
        modem.Turn();
        manager.Poll();
    }
}

TEST_F(TAnswerTest, TheAutomaticReceiverTakesACallAndStartsOver) {
    host.folder = dir.File("received");
    TScriptedFaxModem modem(port, clock, Class2Ready());
    TAutoFaxManager manager(port, host);
    manager.Poll();
    EXPECT_EQ(manager.State(), TAutoFaxManager::kIdle);
    EXPECT_EQ(host.logStatuses,
              (std::vector<uint16_t>{kStrFaxInitializing, kStrFaxWaitingForRing}));
    // A line that is no ring, then a ring in lower case.
    modem.Add("", Answer("NO CARRIER"));
    Poll(manager, modem, 4);
    EXPECT_EQ(manager.State(), TAutoFaxManager::kIdle);
    modem.Add("", Answer("ring"));
    modem.Add("ATA\r", "");
    modem.Add(Class2Call("+FCON"));
    modem.Add(HangupSteps());
    modem.Add(Class2Ready());
    Poll(manager, modem, 5);
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    EXPECT_EQ(manager.State(), TAutoFaxManager::kIdle) << "ready for the next call";
    EXPECT_EQ(host.plays, 1);
    ASSERT_EQ(host.logged.size(), 1u);
    TFaxFile file;
    ASSERT_TRUE(file.Open(host.logged[0]));
    EXPECT_EQ(file.Pages().size(), 1u);
    EXPECT_EQ(host.statusViews, 1);
    EXPECT_TRUE(host.messages.empty());
    modem.Add(HangupSteps());
}

TEST_F(TAnswerTest, ALineThatNeverEndsIsAbandoned) {
    TScriptedFaxModem modem(port, clock, Class2Ready());
    TAutoFaxManager manager(port, host);
    manager.Poll();
    modem.Add("", "RIN");
    Poll(manager, modem, 3);
    EXPECT_EQ(manager.State(), TAutoFaxManager::kRead);
    Poll(manager, modem, 200);
    EXPECT_EQ(manager.State(), TAutoFaxManager::kIdle);
    modem.Add(HangupSteps());
}

TEST_F(TAnswerTest, TheAutomaticReceiverStopsWhenTheModemFails) {
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        uint16_t message;
    } cases[] = {
        {"no fax modem", {{"ATE0V1\r", kOk}, {"AT+FCLASS=?\r", Answer("0") + kOk}}, kStrNoFaxModem},
        {"refused set-up",
         {{"ATE0V1\r", kOk},
          {"AT+FCLASS=?\r", Answer("1") + kOk},
          {"AT+FCLASS=1\r", Answer("ERROR")}},
         kStrModemInitFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHost h;
        TFakePort line;
        TScriptedFaxModem modem(line, clock, c.steps);
        modem.Add(HangupSteps());
        TAutoFaxManager manager(line, h);
        manager.Poll();
        EXPECT_EQ(h.messages, std::vector<uint16_t>{c.message});
        EXPECT_EQ(h.stops, 1);
        const size_t sent = line.Sent().size();
        Poll(manager, modem, 5);
        EXPECT_EQ(line.Sent().size(), sent) << "nothing more until the log stops it";
        EXPECT_EQ(h.messages.size(), 1u);
    }
}

TEST_F(TAnswerTest, AReceiveFolderThatCannotBeMadeIsNotAnswered) {
    host.folder = "/proc/no-such-folder/fax";
    TScriptedFaxModem modem(port, clock, Class2Ready());
    TAutoFaxManager manager(port, host);
    manager.Poll();
    modem.Add("", Answer("RING"));
    Poll(manager, modem, 4);
    EXPECT_EQ(port.Sent().find("ATA\r"), std::string::npos);
    EXPECT_NE(std::find(host.logStatuses.begin(), host.logStatuses.end(), kStrNoReceiveFile),
              host.logStatuses.end());
    EXPECT_TRUE(host.logged.empty());
    modem.Add(HangupSteps());
}

} // namespace
