// Transfers that scripts start (DOWNLOAD, UPLOAD) through the transfer front end, on a pty
// against the standard Unix Xmodem, Ymodem and Zmodem programs: the files arrive whole and
// the script gets the transfer's result.
#include <gtest/gtest.h>

#include <memory>

#include "app/transfer_status.h"
#include "script/runtime/dial_builtins.h"
#include "tests/script/fast_forward_clock.h"
#include "tests/script/runtime_support.h"
#include "tests/transfer/interop_support.h"
#include "transfer/transfer_front_end.h"

namespace {

// The session's part: our end of the link, and the one transfer it runs.
class TLinkTransferHost : public TTransferHost {
public:
    explicit TLinkTransferHost(TPtyLink& link) : link_(link) {}
    TAbstractPort* Port() override { return &link_.Port(); }
    bool StartProtocol(TAbstractProtocol* protocol, int16_t direction) override {
        running.reset(protocol);
        if (protocol->StartProtocol(direction) == 0)
            return true;
        running.reset();
        return false;
    }
    std::unique_ptr<TAbstractProtocol> running;

private:
    TPtyLink& link_;
};

// The transfer starts of the program's front end; no phonebook or dialer.
class TFrontEndServices : public TScriptDialServices {
public:
    TPhoneBook* PhoneBook() override { return nullptr; }
    bool StartDialing(TPhoneBook&, TPhoneGroup&) override { return false; }
    bool StartManualDial(const TPhoneEntry&) override { return false; }
    int EmulationNumber() override { return 0; }
    int CurrentEntry() override { return -1; }
    bool StartDownload(int16_t protocol, const std::string& name) override {
        return ::StartDownload(protocol, name) == kStartRunning;
    }
    bool StartUpload(int16_t protocol, std::vector<std::string> files) override {
        return ::StartUpload(protocol, std::move(files)) == kStartRunning;
    }
    bool StartBPlus() override { return false; }
    std::string DownloadFolder() override { return folder; }
    std::string UploadFolder() override { return folder; }
    uint16_t TransferResult() override { return StatusCode(); }
    void SetTransferResult(uint16_t code) override { SetStatusCode(code); }
    std::string folder;
};

class THost : public TFakeHost {
public:
    explicit THost(TScriptDialBuiltins& d) : dial(d) {
        builtin = [this](TScriptExecutor& x, int16_t n) { return dial.CallBuiltin(x, n); };
    }
    uint16_t TransferResult() override { return dial.TransferResult(); }
    TScriptDialBuiltins& dial;
};

class ScriptTransferInterop : public InteropTest {
protected:
    // Runs the script; while it waits for its transfer, the pump's part: the transfer is
    // stepped on the link (killPeerAfter: that many bytes reached us, then the peer goes).
    // What the script printed.
    std::string Run(const std::string& source, TPtyLink& link, std::unique_ptr<TPeerProcess>& peer,
                    int64_t killPeerAfter = -1) {
        TLinkTransferHost transfers(link);
        SetTransferHost(&transfers);
        services_.folder = Ours();
        TScriptExecutor x(host_, CompileScript(source), "t", nullptr);
        x.RunSlice();
        EXPECT_EQ(x.WaitKind(), kWaitTransfer);
        const uint64_t end = MonotonicMs() + 90000;
        while (transfers.running && MonotonicMs() < end) {
            link.Relay();
            link.Port().Poll();
            if (transfers.running->RunProtocolStep()) {
                for (int i = 0; i < 20; ++i) { // the last answers reach the peer
                    link.Port().Poll();
                    link.Relay();
                    link.Wait(5);
                }
                transfers.running.reset();
                break;
            }
            if (killPeerAfter >= 0 && peer && transfers.running->Position() > killPeerAfter)
                peer.reset();
            if (killPeerAfter >= 0 && !peer)
                clock_.Skip(500);
            link.Wait(1);
        }
        EXPECT_EQ(transfers.running, nullptr) << "the transfer did not end";
        transfers.running.reset();
        SetTransferHost(nullptr);
        RunToEnd(x);
        EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
        return host_.console;
    }

    TFastForwardClock clock_;
    TFrontEndServices services_;
    TScriptDialBuiltins dial_{services_};
    THost host_{dial_};
};

struct TCase {
    const char* name;
    int protocol;
    bool upload;
    std::vector<std::string> peer; // the file name follows for a sender and an Xmodem receiver
    bool named;                    // Xmodem: the name goes with the script, not the line
};

const TCase kCases[] = {
    {"xmodemDown", 2, false, {"sx", "-q"}, true},  {"xmodemUp", 1, true, {"rx", "-q"}, true},
    {"ymodemDown", 5, false, {"sb", "-q"}, false}, {"ymodemUp", 5, true, {"rb", "-q"}, false},
    {"zmodemDown", 7, false, {"sz", "-q"}, false}, {"zmodemUp", 7, true, {"rz", "-q"}, false},
};

class ScriptTransferCases : public ScriptTransferInterop,
                            public ::testing::WithParamInterface<TCase> {};

TEST_P(ScriptTransferCases, FilesArriveWholeAndTheResultIsZero) {
    const TCase& c = GetParam();
    // Whole Xmodem blocks, so that the received file has no padding.
    const std::string data = RandomBytes(128 * 150, uint32_t(c.protocol * 2 + c.upload));
    const std::string from = (c.upload ? Ours() : Peer()) + "/file.bin";
    const std::string to = (c.upload ? Peer() : Ours()) + "/file.bin";
    WriteFile(from, data);
    std::vector<std::string> args = c.peer;
    if (!c.upload || c.named)
        args.push_back("file.bin");
    TPtyLink link(dir_.Path());
    auto peer = std::make_unique<TPeerProcess>(args, link, Peer(), Log());
    const std::string call = c.upload ? "UPLOAD(\"file.bin\", "
                                      : "DOWNLOAD(\"" + std::string(c.named ? to : "") + "\", ";
    EXPECT_EQ(Run("PRINT " + call + std::to_string(c.protocol) + ")\n", link, peer), "0\n")
        << ReadFile(Log());
    EXPECT_EQ(peer->Wait(5000), 0) << ReadFile(Log());
    EXPECT_TRUE(ReadFile(to) == data) << to;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ScriptTransferCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTransferInterop, AKilledPeerGivesANonZeroResult) {
    WriteFile(Peer() + "/big.bin", RandomBytes(400 * 1024, 5));
    TLineFaults slow;
    slow.bytesPerSecond = 100000;
    TPtyLink link(dir_.Path(), slow);
    auto peer = std::make_unique<TPeerProcess>(std::vector<std::string>{"sz", "-q", "big.bin"},
                                               link, Peer(), Log());
    const std::string printed = Run("PRINT DOWNLOAD(\"\", 7)\n", link, peer, 64 * 1024);
    EXPECT_EQ(peer, nullptr) << "the transfer ended before the peer was killed";
    EXPECT_NE(printed, "0\n");
    EXPECT_FALSE(printed.empty());
}

} // namespace
