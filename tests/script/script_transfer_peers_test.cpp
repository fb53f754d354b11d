// Kermit and B+ transfers that scripts start, on a pty: against C-Kermit both ways, and
// against the B+ host of the tests. The files arrive whole and the script gets result 0; a
// peer that goes away in the middle gives a result that is not 0.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/settings.h"
#include "tests/script/script_transfer_support.h"
#include "tests/support/bplus_host.h"

namespace {

constexpr int kKermit = 8;
constexpr int kBPlus = 9;

std::vector<std::string> Ckermit(const std::string& action) {
    return {"kermit",
            "-Y",
            "-q",
            "-B",
            "-C",
            "set file type binary, set file names literal, set receive pathnames off, "
            "set file collision overwrite, " +
                action + ", exit"};
}

// The program's default settings (the Kermit parameters, the download folder: ours).
class ScriptTransferWithDefaults : public ScriptTransferInterop {
protected:
    void SetUp() override {
        ScriptTransferInterop::SetUp();
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                      Ours().c_str());
    }
};

class ScriptTransferPeers : public ScriptTransferWithDefaults {
protected:
    void SetUp() override {
        ScriptTransferWithDefaults::SetUp();
        if (!std::filesystem::exists("/usr/bin/kermit"))
            GTEST_SKIP() << "C-Kermit is not installed";
    }
};

// Both ways: C-Kermit sends or receives file.bin while the script downloads or uploads it.
TEST_F(ScriptTransferPeers, KermitFilesArriveWholeBothWays) {
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        const std::string data = RandomBytes(150000, upload ? 22 : 21);
        const std::string from = (upload ? Ours() : Peer()) + "/file.bin";
        const std::string to = (upload ? Peer() : Ours()) + "/file.bin";
        std::remove(to.c_str());
        WriteFile(from, data);
        TPtyLink link(dir_.Path());
        TPeerProcess peer(Ckermit(upload ? "receive" : "send file.bin"), link, Peer(), Log(), true);
        const std::string call = upload ? "UPLOAD(\"file.bin\", " : "DOWNLOAD(\"\", ";
        EXPECT_EQ(Run("PRINT " + call + std::to_string(kKermit) + ")\n", link), "0\n")
            << ReadFile(Log());
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
        EXPECT_TRUE(ReadFile(to) == data);
        host_.console.clear();
    }
}

TEST_F(ScriptTransferPeers, AKilledCKermitGivesANonZeroResult) {
    WriteFile(Peer() + "/big.bin", RandomBytes(400 * 1024, 23));
    TLineFaults slow;
    slow.bytesPerSecond = 100000;
    TPtyLink link(dir_.Path(), slow);
    auto peer = std::make_unique<TPeerProcess>(Ckermit("send big.bin"), link, Peer(), Log(), true);
    const std::string printed = Run("PRINT DOWNLOAD(\"\", " + std::to_string(kKermit) + ")\n", link,
                                    KillAfter(peer, 64 * 1024));
    EXPECT_EQ(peer, nullptr) << "the transfer ended before the peer was killed";
    EXPECT_NE(printed, "0\n");
    EXPECT_FALSE(printed.empty());
}

// The B+ host on the link's far end, pumped each turn; silent once it is "gone".
class ScriptBPlusTransfer : public ScriptTransferWithDefaults {
protected:
    // What the script printed; the host is gone after goneAfter bytes (-1: never).
    std::string Download(TBPlusHost& host, TPtyLink& link, int64_t goneAfter = -1) {
        TBPlusHostLine line(link.PeerSlave(), link.PeerOutput());
        bool gone = false;
        return Run("PRINT DOWNLOAD(\"\", " + std::to_string(kBPlus) + ")\n", link,
                   [&](TAbstractProtocol& running) {
                       gone = gone || (goneAfter >= 0 && running.Position() > goneAfter);
                       if (!gone)
                           line.Pump(host, MonotonicMs());
                       return !gone;
                   });
    }
};

TEST_F(ScriptBPlusTransfer, ABPlusDownloadArrivesWhole) {
    TBPlusHostScript script;
    script.name = "Host.Dat";
    script.data = RandomBytes(120000, 24);
    TBPlusHost host(script);
    TPtyLink link(dir_.Path());
    EXPECT_EQ(Download(host, link), "0\n");
    EXPECT_TRUE(host.Done());
    EXPECT_TRUE(ReadFile(Ours() + "/Host.Dat") == script.data);
}

TEST_F(ScriptBPlusTransfer, ABPlusHostThatGoesSilentGivesANonZeroResult) {
    TBPlusHostScript script;
    script.data = RandomBytes(400 * 1024, 25);
    TBPlusHost host(script);
    TLineFaults slow;
    slow.bytesPerSecond = 100000;
    TPtyLink link(dir_.Path(), slow);
    const std::string printed = Download(host, link, 32 * 1024);
    EXPECT_FALSE(host.Done()) << "the transfer ended before the host went";
    EXPECT_NE(printed, "0\n");
    EXPECT_FALSE(printed.empty());
}

} // namespace
