// CIS B+ against a host simulator (tests/support/bplus_host) on a pty pair, started as
// the menu starts it: downloads with and without the host's window and CRC, uploads the
// user confirms or declines, resume and its refusal, picture mode, failure packets,
// duplicates, lost ACKs, NAKs and a damaged line. Then the engine alone on the in-memory
// port with a clock the test moves: retry limits, packets too long, number overflow, the
// block size offered by line speed, Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/settings.h"
#include "app/transfer_status.h"
#include "tests/support/bplus_host.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/interop_support.h"
#include "tests/transfer/pty_link.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/bplus.h"
#include "transfer/transfer_front_end.h"

namespace fs = std::filesystem;

namespace {

// Tests the B+ engine in two settings. In the first, BPlusHostTest::Run() starts a transfer
// through the front end and turns the line, the simulated host and the engine in one loop, after
// which the tests look at the files, at host_ and at the recorded events. In the second,
// BPlusEngineTest feeds packets built by HostPacket() to a TBPlus object and moves its clock by
// hand, so long timeouts take no real time. The hooks, settings and recorders are shared by the
// whole process, so the fixtures must reset them around each test.
struct TConfirm {
    static inline bool answer = true;
    static inline std::string asked;
    static inline std::string replacement;
    // Stands in for the user's answer: it notes the path offered, may put another one in its
    // place, and returns the prepared decision. The path is noted before it is replaced, so asked
    // holds what the engine proposed.
    static bool Ask(TAbstractProtocol&, std::string& path) {
        asked = path;
        if (!replacement.empty())
            path = replacement;
        return answer;
    }
};

// A picture view that keeps what it is fed.
class TRecordingFeed : public TPictureFeed {
public:
    // The results are static because the object deletes itself in FinishPicture(), and the tests
    // read them afterwards.
    static inline std::string fed;
    static inline int finished = 0;
    void FeedPictureData(const uint8_t* bytes, size_t count) override {
        fed.append(reinterpret_cast<const char*>(bytes), count);
    }
    // The feed ends its own life here, so it must come from new, as the factories below do it, and
    // must not be used after this call. A finished count of 1 shows that the picture was ended
    // exactly once.
    void FinishPicture() override {
        ++finished;
        delete this;
    }
};

class TPictureHost : public TTestHost {
public:
    using TTestHost::TTestHost;
    void* PictureParent() override { return this; }
};

class BPlusHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are reset before the folders are written into them; the other way round the
        // reset could undo the folders.
        ResetSettings();
        fs::create_directories(Down());
        fs::create_directories(Up());
        std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                      Down().c_str());
        std::snprintf(Settings().Config.UploadDir, sizeof Settings().Config.UploadDir, "%s",
                      Up().c_str());
        gEvents.clear();
        TConfirm::answer = true;
        TConfirm::asked.clear();
        TConfirm::replacement.clear();
        SetUploadConfirmHook(TConfirm::Ask);
        TRecordingFeed::fed.clear();
        TRecordingFeed::finished = 0;
    }
    void TearDown() override {
        SetUploadConfirmHook(nullptr);
        SetPictureFeedFactory(nullptr);
    }
    std::string Down() const { return dir_.File("down"); }
    std::string Up() const { return dir_.File("up"); }

    // Runs a transfer started from the menu against the host until both ends are done;
    // the status word at the end.
    uint16_t Run(TBPlusHostScript script, TLineFaults faults = {}, int seconds = 30) {
        TPtyLink link(dir_.Path(), faults);
        TPictureHost testHost(&link.Port());
        // The host is a member, unlike the link and the line, so that tests can question it after
        // Run() has returned.
        host_ = std::make_unique<TBPlusHost>(std::move(script));
        TBPlusHostLine line(link.PeerSlave(), link.PeerOutput());
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. The null check below does the stopping, and 0xFFFF then
        // reports that no engine was there.
        EXPECT_EQ(StartBPlusTransfer(false), kStartRunning);
        TAbstractProtocol* p = testHost.protocol;
        if (!p)
            return 0xFFFF;
        // Events are recorded first and then passed on to OnTransferEvent, so the program's own
        // handling still takes place while the tests can see what happened.
        p->SetEventCallback([](TAbstractProtocol& protocol, int16_t event) {
            Record(protocol, event);
            OnTransferEvent(protocol, event);
        });
        uint64_t end = MonotonicMs() + uint64_t(seconds) * 1000;
        bool finished = false;
        uint64_t finishedAt = 0;
        while (MonotonicMs() < end) {
            // Relaying on both sides of Pump() lets the host see the engine's latest bytes and
            // lets the engine see the host's answer within the same turn.
            link.Relay();
            line.Pump(*host_, MonotonicMs());
            link.Relay();
            // Once the engine reports its end it is not stepped again, while the link and the host
            // keep running.
            if (!finished && p->RunProtocolStep()) {
                finished = true;
                // The grace time counts from here: 100 ms if the host is done too, and up to 1500
                // ms if it is not.
                finishedAt = MonotonicMs();
            }
            // The host's last ACK may still be on its way, and our last bytes on theirs.
            if (finished && MonotonicMs() > finishedAt + (host_->Done() ? 100 : 1500))
                break;
            link.Wait(2);
        }
        EXPECT_TRUE(finished) << "the transfer did not end\n" << link.Trace().substr(0, 4000);
        // The results are copied into members now, because the link, the test host and its engine
        // do not outlast this call.
        damaged_ = link.Damaged();
        uint16_t status = StatusCode();
        totalErrors_ = p->TotalErrors();
        fileSize_ = p->FileSize();
        return status;
    }
    // Searches everything recorded since gEvents was last cleared, so a test that runs several
    // transfers must clear it before each one it asks about.
    bool HasEvent(int16_t e) const {
        for (const TEventRecord& r : gEvents)
            if (r.event == e)
                return true;
        return false;
    }

    TScratchDir dir_;
    std::unique_ptr<TBPlusHost> host_;
    uint16_t totalErrors_ = 0;
    uint64_t damaged_ = 0;
    int64_t fileSize_ = 0;
};

// Builds the host's "+" parameters: the window twice, the block code, the check kind, then fixed
// bytes, 4 + 2 + 8 + 3 = 17 in all.
std::string Plus(int window, int blockCode, int crc) {
    std::string p;
    p += char(window);
    p += char(window);
    p += char(blockCode);
    p += char(crc);
    // The lengths are given because these pieces contain zero bytes; without them the string would
    // end at the first one.
    p += std::string("\x00\x00", 2);
    p += std::string("\x14\x00\xD4\x00\x00\x00\x00\x00", 8);
    p += std::string("\x00\x00\x00", 3);
    return p;
}

TEST_F(BPlusHostTest, DownloadsLandWholeWhateverTheHostOffers) {
    struct Case {
        const char* what;
        std::string plus;
        int window;
        bool crc;
        size_t size;
    } cases[] = {
        {"window and CRC", Plus(1, 8, 1), 2, true, 20000},
        {"no window, checksum", Plus(0, 4, 0), 1, false, 5000},
        {"no \"+\" at all", "", 1, false, 3000},
        {"a short \"+\": defaults for the rest", std::string("\x01\x01\x02", 3), 2, false, 2000},
        {"an empty file", Plus(1, 8, 1), 1, true, 0},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBPlusHostScript s;
        s.plus = c.plus;
        s.data = RandomBytes(c.size, seed++);
        s.name = "MixedCase.Bin";
        s.sendInfo = true;
        gEvents.clear();
        EXPECT_EQ(Run(s), kStatusOk);
        // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of random bytes.
        // The mixed case of the name must survive on disk.
        EXPECT_TRUE(ReadFile(Down() + "/MixedCase.Bin") == s.data);
        EXPECT_TRUE(HasEvent(kEventReceived));
        EXPECT_EQ(host_->UsedCrc(), c.crc);
        // Only the cases of 20000 and 5000 bytes are large enough to be checked for the window in
        // use. An offer of 1 gives a window of 2, and an offer of 0 gives 1.
        if (c.size > 4096) {
            EXPECT_EQ(host_->WindowUsed(), c.window);
        }
        // The terminal must send its own "+" exactly when the host sent one; an empty plus stands
        // for a host that does not.
        EXPECT_EQ(host_->GotTerminalPlus(), !c.plus.empty());
        EXPECT_EQ(fileSize_, int64_t(c.size));
        // Without this the next case would find a file of the same name and take the resume path.
        fs::remove(Down() + "/MixedCase.Bin");
    }
}

TEST_F(BPlusHostTest, OurTransportParametersOfferWindowCrcAndOurQuoteSet) {
    TBPlusHostScript s;
    s.data = "x";
    EXPECT_EQ(Run(s), kStatusOk);
    const std::string& p = host_->TerminalPlus();
    ASSERT_EQ(p.size(), 17u);
    // Byte 2, where Plus() puts the block code, is not compared here because the value offered
    // depends on the line speed. Bytes 6 to 13 must equal the eight-byte piece that Plus() uses.
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(p.substr(6, 8), std::string("\x14\x00\xD4\x00\x00\x00\x00\x00", 8));
}

TEST_F(BPlusHostTest, DuplicatesLostAcksAndADamagedLineStillGiveTheFile) {
    struct Case {
        const char* what;
        std::set<int> duplicate, loseAck;
        TLineFaults faults;
    } cases[] = {
        {"duplicates", {1, 3, 4}, {}, {}},
        {"lost ACKs: the host asks with ENQ", {}, {4, 6}, {}},
        {"corrupted, dropped and doubled bytes", {}, {}, {100, 50, 50, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBPlusHostScript s;
        s.data = RandomBytes(12000, 5);
        s.duplicate = c.duplicate;
        s.loseAckOf = c.loseAck;
        EXPECT_EQ(Run(s, c.faults, 60), kStatusOk);
        EXPECT_TRUE(ReadFile(Down() + "/FILE.BIN") == s.data);
        // Damage must have occurred exactly in the case that asks for it; otherwise that case
        // could pass on a clean line and prove nothing.
        EXPECT_EQ(damaged_ > 0, c.faults.corruptPpm > 0);
        // A host that misses an ACK has to ask for it, so at least one ENQ shows that the loss
        // really took place.
        if (!c.loseAck.empty()) {
            EXPECT_GT(host_->Enquiries(), 0);
        }
        fs::remove(Down() + "/FILE.BIN");
    }
}

TEST_F(BPlusHostTest, ARemoteNameNeverLeavesTheDownloadFolder) {
    for (const char* name : {"C:\\DIR\\..\\Evil.Bin", "../../Evil.Bin", "/etc/Evil.Bin"}) {
        SCOPED_TRACE(name);
        TBPlusHostScript s;
        s.name = name;
        s.data = "payload";
        EXPECT_EQ(Run(s), kStatusOk);
        EXPECT_TRUE(ReadFile(Down() + "/Evil.Bin") == "payload");
        // Looks in the folder just above the download folder, where a name that kept one ".."
        // would land.
        EXPECT_FALSE(fs::exists(dir_.File("Evil.Bin")));
        fs::remove(Down() + "/Evil.Bin");
    }
}

TEST_F(BPlusHostTest, AResumedDownloadSendsOnlyTheRest) {
    std::string data = RandomBytes(9000, 11);
    // The first 3000 of 9000 bytes are already there, so the resume request must name 3000 and its
    // check value must match the host's data.
    WriteFile(Down() + "/FILE.BIN", data.substr(0, 3000));
    TBPlusHostScript s;
    s.data = data;
    EXPECT_EQ(Run(s), kStatusOk);
    EXPECT_TRUE(host_->GotResumeRequest());
    EXPECT_EQ(host_->ResumeLength(), 3000);
    EXPECT_TRUE(host_->ResumeCheckMatched());
    EXPECT_TRUE(ReadFile(Down() + "/FILE.BIN") == data);
}

TEST_F(BPlusHostTest, ARefusedResumeStartsTheFileAgain) {
    std::string data = RandomBytes(6000, 12);
    // Two ways to the same end: with false the local bytes differ and the check fails, with true
    // the check matches but the host is told to refuse. Either way the old content must be
    // replaced by the whole file.
    for (bool matching : {false, true}) {
        SCOPED_TRACE(matching ? "the host refuses a good resume" : "the local part differs");
        WriteFile(Down() + "/FILE.BIN", matching ? data.substr(0, 2500) : "a different start");
        TBPlusHostScript s;
        s.data = data;
        s.refuseResume = matching;
        EXPECT_EQ(Run(s), kStatusOk);
        EXPECT_TRUE(host_->GotResumeRequest());
        EXPECT_EQ(host_->ResumeCheckMatched(), matching);
        EXPECT_TRUE(ReadFile(Down() + "/FILE.BIN") == data);
    }
}

TEST_F(BPlusHostTest, AFailedResumeLeavesTheFileThatWasThere) {
    std::string data = RandomBytes(9000, 13);
    WriteFile(Down() + "/FILE.BIN", data.substr(0, 1000));
    TBPlusHostScript s;
    s.data = data;
    s.failAfter = 2;
    EXPECT_NE(Run(s), kStatusOk);
    EXPECT_TRUE(HasEvent(kEventReceiveFailed));
    // The file must hold its 1000 old bytes and nothing of what arrived before the failure.
    EXPECT_TRUE(ReadFile(Down() + "/FILE.BIN") == data.substr(0, 1000));
}

TEST_F(BPlusHostTest, AFailedNewDownloadLeavesNothing) {
    TBPlusHostScript s;
    s.data = RandomBytes(9000, 14);
    s.failAfter = 3;
    EXPECT_NE(Run(s), kStatusOk);
    EXPECT_TRUE(HasEvent(kEventReceiveFailed));
    // There was no earlier file to keep, so the part received must be gone as well.
    EXPECT_FALSE(fs::exists(Down() + "/FILE.BIN"));
}

TEST_F(BPlusHostTest, PicturesAreSavedShownAndEndWithCarriageReturn) {
    SetPictureFeedFactory([](void*, const std::string&, TAbstractProtocol&) -> TPictureFeed* {
        return new TRecordingFeed;
    });
    std::string first = "GIF89a" + RandomBytes(3000, 15);
    TBPlusHostScript s;
    s.action = TBPlusHostScript::kPicture;
    s.data = first;
    EXPECT_EQ(Run(s), kStatusOk);
    EXPECT_TRUE(ReadFile(Down() + "/CIS00000.GIF") == first);
    EXPECT_TRUE(TRecordingFeed::fed == first);
    EXPECT_EQ(TRecordingFeed::finished, 1);
    EXPECT_TRUE(host_->SawCarriageReturn());
    // A second picture does not replace the first.
    s.data = "GIF89a second";
    EXPECT_EQ(Run(s), kStatusOk);
    EXPECT_TRUE(ReadFile(Down() + "/CIS00000.GIF") == first);
    int holding = 0;
    // The second picture's name is not fixed by the test, so it is found by content. Each match
    // adds 1, and the total must be 1.
    for (const auto& e : fs::directory_iterator(Down()))
        holding += ReadFile(e.path().string()) == "GIF89a second";
    EXPECT_EQ(holding, 1);
}

// A GIF download into a partial GIF with pictures shown: the view is fed the whole picture
// once, the old part first when the resume is taken (with the host's "TI" or without), and
// only the new file when the host restarts it; a failed one leaves the old part as it was.
TEST_F(BPlusHostTest, AResumedPictureIsShownWholeAndNeverHalfWritten) {
    SetPictureFeedFactory([](void*, const std::string&, TAbstractProtocol&) -> TPictureFeed* {
        return new TRecordingFeed;
    });
    // These cases are downloads under a normal file name and not the kPicture action, so showing
    // them depends on this setting.
    Settings().Config.ViewGifs = 1;
    const std::string data = "GIF89a" + RandomBytes(6000, 18);
    const std::string photo = Down() + "/PHOTO.GIF";
    struct {
        const char* what;
        std::string before;
        bool sendInfo;
        // Zero means that the host does not fail.
        int failAfter;
        bool ok;
        std::string after; // the file at the end
    } cases[] = {
        {"resumed, with TI", data.substr(0, 2500), true, 0, true, data},
        {"resumed, without TI", data.substr(0, 2500), false, 0, true, data},
        {"restarted by the host", "GIF87a other", true, 0, true, data},
        {"failed partway", data.substr(0, 1000), true, 3, false, data.substr(0, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(photo, c.before);
        TRecordingFeed::fed.clear();
        TRecordingFeed::finished = 0;
        TBPlusHostScript s;
        s.name = "PHOTO.GIF";
        s.data = data;
        s.sendInfo = c.sendInfo;
        s.failAfter = c.failAfter;
        EXPECT_EQ(Run(s) == kStatusOk, c.ok);
        EXPECT_EQ(TRecordingFeed::finished, 1);
        // Whole, or a true beginning of the picture past the old part when it failed.
        const std::string& fed = TRecordingFeed::fed;
        // The whole picture must reach the view exactly when the transfer succeeds; a failed one
        // has to stop short of the full size.
        EXPECT_EQ(fed.size() == data.size(), c.ok) << fed.size();
        // In the failed case the view must get more than the 1000 old bytes, which shows that new
        // data followed them.
        EXPECT_GT(fed.size(), c.before.size());
        // This also catches old bytes fed before a restart: "GIF87a other" would differ from
        // "GIF89a" at the fifth character.
        EXPECT_TRUE(fed == data.substr(0, fed.size()));
        EXPECT_TRUE(ReadFile(photo) == c.after);
        fs::remove(photo);
    }
}

TEST_F(BPlusHostTest, UploadsGoOnlyWhereTheUserConfirmed) {
    std::string data = RandomBytes(7000, 16);
    fs::create_directories(Up() + "/SUB");
    WriteFile(Up() + "/SUB/Src.Bin", data);
    std::string other = RandomBytes(100, 17);
    // This file lies outside the upload folder, so the case also shows that a file the user picks
    // may be anywhere.
    WriteFile(dir_.File("other.bin"), other);
    struct Case {
        const char* what;
        bool answer;
        std::string replacement;
        std::set<int> nak;
        std::string expect;
        TLineFaults faults;
    } cases[] = {
        {"confirmed", true, "", {}, data, {}},
        {"confirmed, the host NAKs a packet", true, "", {2}, data, {}},
        {"confirmed, a damaged line", true, "", {}, data, {100, 50, 50, 9, 0}},
        {"another file picked", true, dir_.File("other.bin"), {}, other, {}},
        {"declined", false, "", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TConfirm::answer = c.answer;
        TConfirm::replacement = c.replacement;
        TBPlusHostScript s;
        s.action = TBPlusHostScript::kUpload;
        s.name = "C:\\SUB\\Src.Bin";
        s.nakPacket = c.nak;
        gEvents.clear();
        uint16_t status = Run(s, c.faults, 90);
        // The drive is dropped and the rest is placed under the upload folder, and the user is
        // asked about that path even when another one is then chosen.
        EXPECT_EQ(TConfirm::asked, Up() + "/SUB/Src.Bin");
        EXPECT_TRUE(host_->Uploaded() == c.expect);
        if (c.answer) {
            EXPECT_EQ(status, kStatusOk);
            EXPECT_TRUE(HasEvent(kEventSent));
            EXPECT_TRUE(host_->FailureFromTerminal().empty());
        } else {
            // A refusal reaches the host as a failure packet, code letter "A" followed by the
            // text, and no send may have been announced.
            EXPECT_EQ(host_->FailureFromTerminal(), "AAborted by user");
            EXPECT_FALSE(HasEvent(kEventSendStart));
        }
        // A NAK from the host must be counted as an error even though the upload succeeds.
        if (!c.nak.empty()) {
            EXPECT_GT(totalErrors_, 0);
        }
        EXPECT_EQ(damaged_ > 0, c.faults.corruptPpm > 0);
    }
}

TEST_F(BPlusHostTest, UnexpectedRequestsAreAnsweredWithFailurePackets) {
    struct Case {
        TBPlusHostScript::Action action;
        const char* failure;
    } cases[] = {
        {TBPlusHostScript::kBadFunction, "NUnimplemented Transfer Function"},
        {TBPlusHostScript::kBadFileType, "NUnimplemented File Type"},
        {TBPlusHostScript::kUnknownType, "NUnknown packet type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        TBPlusHostScript s;
        s.action = c.action;
        // All three requests end with the same status, so the text sent to the host is what tells
        // them apart.
        EXPECT_EQ(Run(s), kStatusUnexpectedChar);
        EXPECT_EQ(host_->FailureFromTerminal(), c.failure);
    }
}

// --- The engine alone ------------------------------------------------------------------------

// A host packet as the line carries it, with the B checksum or CRC, quoting the controls.
std::string HostPacket(int seq, const std::string& body, bool crc = false) {
    // The check covers the packet number, the body and the closing ETX in unquoted form, so it is
    // worked out from this copy and not from the bytes on the line.
    std::string covered = std::string(1, char('0' + seq)) + body + "\x03";
    // The literal is split because "\x10B" would be read as one longer hex escape.
    std::string f = "\x10"
                    "B";
    f += char('0' + seq);
    // A control byte is sent as DLE and a printable one: 0x03 becomes 0x10 0x43, and 0x85 becomes
    // 0x10 0x65. An ETX in the body would otherwise look like the end of the packet.
    auto quoted = [&](uint8_t b) {
        if (b < 0x20 || (b >= 0x80 && b < 0xA0)) {
            f += '\x10';
            f += char(b < 0x80 ? b + 0x40 : b - 0x80 + 0x60);
        } else {
            f += char(b);
        }
    };
    for (char c : body)
        quoted(uint8_t(c));
    f += '\x03';
    if (crc) {
        uint16_t c = TBPlusHost::Crc(covered);
        quoted(uint8_t(c >> 8));
        quoted(uint8_t(c));
    } else {
        unsigned sum = 0;
        for (unsigned char ch : covered) {
            // Rotates the sum left by one bit within a byte, then adds the next byte with any
            // carry brought back in at the bottom. Packet 5 with body "TC" runs 0x35, 0xBE, 0xC0,
            // 0x84, and 0x84 is then sent quoted as 0x10 0x64.
            sum = ((sum << 1) | (sum >> 7)) & 0xFF;
            sum += ch;
            if (sum > 0xFF)
                sum = (sum + 1) & 0xFF;
        }
        quoted(uint8_t(sum));
    }
    return f;
}

class BPlusEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status word is global, so a value left by an earlier test is cleared first.
        SetStatusCode(0);
        b_.SetDownloadDirectory(dir_.Path());
        b_.SetResumeAllowed(true);
        // The view gets the address of cancel_, so a test can cancel in the middle of a transfer
        // by setting that flag.
        b_.SetStatusWindow(new TFakeStatusView(&cancel_));
        // Tells the engine that the DLE which began the first packet has already been taken off
        // the line. Tests therefore pass their first packet without its first byte, using
        // substr(1).
        b_.SetOption(kOptionHostStarted);
        b_.StartProtocol(kDirectionReceive);
    }
    // Steps with the clock moved on by ticks first; what the engine sent meanwhile.
    std::string StepAfter(uint32_t ticks, const std::string& peer = "") {
        // The clock moves before the new bytes arrive, and TakeSent() empties the port's record,
        // so each call returns only what the engine sent during that call.
        clock_.AdvanceTicks(ticks);
        if (!peer.empty())
            port_.PeerSends(peer);
        finished_ = Steps(b_);
        return port_.TakeSent();
    }
    TManualClock clock_{1000};
    TFakePort port_;
    // Declared after the clock and the port, so the engine is built once they exist and is
    // destroyed before them.
    TBPlus b_{&port_, 0};
    TScratchDir dir_;
    bool cancel_ = false;
    bool finished_ = false;
};

// The host goes silent after its "+": ten ENQ pairs, then the first packet is given up
// after the first NAK and ten more waits.
TEST_F(BPlusEngineTest, SilenceEndsAfterTheRetryLimit) {
    // Host-started: the DLE was the terminal's.
    std::string sent = StepAfter(0, HostPacket(1, "+" + Plus(1, 8, 1)).substr(1));
    // The terminal's own "+" goes out as packet 2, the number after the host's packet 1.
    EXPECT_EQ(sent.substr(0, 3), "\x10"
                                 "B2");
    std::string all;
    // Each turn moves the clock on by 31 * 18 + 10 = 568 ticks. The 80 turns are just a ceiling,
    // so an engine that never gives up fails the test instead of hanging it.
    for (int i = 0; i < 80 && !finished_; ++i)
        all += StepAfter(31 * 18 + 10);
    EXPECT_TRUE(finished_);
    size_t pairs = 0;
    // The search goes on behind each pair found, so four ENQs in a row count as two pairs and not
    // three.
    for (size_t at = all.find("\x05\x05"); at != std::string::npos;
         at = all.find("\x05\x05", at + 2))
        ++pairs;
    EXPECT_EQ(pairs, 10u) << testing::PrintToString(all);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\x15'), 1);
    EXPECT_EQ(StatusCode(), kStatusZmodemNoHandshake);
}

TEST_F(BPlusEngineTest, APacketTooLongIsRefusedAndTheNextGoodOneTaken) {
    StepAfter(0, HostPacket(1, "TDBbig.bin").substr(1));
    std::string big = HostPacket(2, "N" + std::string(TBPlus::kMaxData + 8, 'x'));
    // The oversized packet has a correct check, so its length alone brings the NAK. The number is
    // not used up: the next packet comes as 2 again and is acknowledged.
    EXPECT_EQ(StepAfter(0, big), "\x15");
    EXPECT_EQ(StepAfter(0, HostPacket(2, "N" + std::string(TBPlus::kMaxData, 'y'))), "\x10"
                                                                                     "2");
    // Forty nines do not fit a 64-bit size. The packet is still acknowledged, and the size stays 0
    // until a usable one arrives.
    EXPECT_EQ(StepAfter(0, HostPacket(3, "TIB0" + std::string(40, '9'))), "\x10"
                                                                          "3");
    EXPECT_EQ(b_.FileSize(), 0) << "a size past what a transfer can be is not taken";
    EXPECT_EQ(StepAfter(0, HostPacket(4, "TIB012345")), "\x10"
                                                        "4");
    EXPECT_EQ(b_.FileSize(), 12345);
    EXPECT_EQ(StepAfter(0, HostPacket(5, "TC")), "\x10"
                                                 "5");
    EXPECT_TRUE(finished_);
    // Only the accepted packet may be in the file; an "x" would mean that part of the refused one
    // had been written.
    EXPECT_EQ(ReadAll(dir_.File("big.bin")), std::string(TBPlus::kMaxData, 'y'));
}

TEST_F(BPlusEngineTest, CancelTellsTheHostOnce) {
    ResetSettings();
    b_.SetEventCallback(OnTransferEvent);
    StepAfter(0, HostPacket(1, "TDBc.bin").substr(1));
    cancel_ = true;
    std::string sent = StepAfter(1);
    EXPECT_NE(sent.find("FAAborted by user"), std::string::npos);
    // Once the host has acknowledged the failure packet, numbered 2 after its own 1, the engine
    // must send nothing more and end.
    EXPECT_EQ(StepAfter(1, "\x10"
                           "2"),
              "");
    EXPECT_TRUE(finished_);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    EXPECT_FALSE(fs::exists(dir_.File("c.bin")));
}

TEST(BPlus, BlockSizeOfferedFollowsTheLineSpeed) {
    // The argument is in characters per second at ten bits each, so 300 baud gives 30.
    EXPECT_EQ(TBPlus::OfferedBlockCode(30), 1);  // 300 baud
    EXPECT_EQ(TBPlus::OfferedBlockCode(120), 4); // 1200 baud
    EXPECT_EQ(TBPlus::OfferedBlockCode(240), 8); // 2400 baud
}

TEST(BPlus, HostNamesForUploadsBecomePathsHere) {
    // The drive is dropped and backslashes become slashes, while the case of the letters is kept.
    EXPECT_EQ(HostUploadPath("C:\\DATA\\Report.Txt", "/up"), "/up/DATA/Report.Txt");
    EXPECT_EQ(HostUploadPath("report.txt", "/up"), "/up/report.txt");
    // A name that already starts with a slash is used as it is, without the upload folder.
    EXPECT_EQ(HostUploadPath("/abs/x", "/up"), "/abs/x");
    // With no file name left after the drive or the last backslash, the result is empty and not
    // the folder itself.
    EXPECT_EQ(HostUploadPath("C:", "/up"), "");
    EXPECT_EQ(HostUploadPath("dir\\", "/up"), "");
}

} // namespace
