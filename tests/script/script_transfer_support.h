// Transfers that scripts start (DOWNLOAD, UPLOAD) through the transfer front end, on a pty
// link against a peer: the session's part (the link's port, the one transfer it steps) and a
// fixture that runs a script while its transfer runs.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/transfer_status.h"
#include "script/runtime/dial_builtins.h"
#include "tests/script/fast_forward_clock.h"
#include "tests/script/runtime_support.h"
#include "tests/transfer/interop_support.h"
#include "transfer/transfer_front_end.h"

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
    bool StartBPlus() override { return StartBPlusTransfer(false) == kStartRunning; }
    std::string DownloadFolder() override { return folder; }
    std::string UploadFolder() override { return folder; }
    uint16_t TransferResult() override { return StatusCode(); }
    void SetTransferResult(uint16_t code) override { SetStatusCode(code); }
    std::string folder;
};

class TTransferScriptHost : public TFakeHost {
public:
    explicit TTransferScriptHost(TScriptDialBuiltins& d) : dial(d) {
        builtin = [this](TScriptExecutor& x, int16_t n) { return dial.CallBuiltin(x, n); };
    }
    uint16_t TransferResult() override { return dial.TransferResult(); }
    TScriptDialBuiltins& dial;
};

class ScriptTransferInterop : public InteropTest {
protected:
    // The peer's part of one turn of the loop (an in-process host pumps the line, a test
    // kills the peer); false once the peer is gone, then the clock runs fast so that the
    // engine's waits for it pass in a moment.
    using TPeerTurn = std::function<bool(TAbstractProtocol& running)>;

    // The peer program is killed once the transfer has passed that many bytes.
    static TPeerTurn KillAfter(std::unique_ptr<TPeerProcess>& peer, int64_t bytes) {
        return [&peer, bytes](TAbstractProtocol& running) {
            if (peer && running.Position() > bytes)
                peer.reset();
            return peer != nullptr;
        };
    }

    // Runs the script; while it waits for its transfer, the pump's part: the transfer is
    // stepped on the link. What the script printed.
    std::string Run(const std::string& source, TPtyLink& link, const TPeerTurn& peerTurn = {}) {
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
                    if (peerTurn)
                        peerTurn(*transfers.running);
                    link.Wait(5);
                }
                transfers.running.reset();
                break;
            }
            if (peerTurn && !peerTurn(*transfers.running))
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
    TTransferScriptHost host_{dial_};
};
