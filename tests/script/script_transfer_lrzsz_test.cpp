// Transfers that scripts start (DOWNLOAD, UPLOAD) through the transfer front end, on a pty
// against the standard Unix Xmodem, Ymodem and Zmodem programs: the files arrive whole and
// the script gets the transfer's result.
#include <memory>

#include "tests/script/script_transfer_support.h"

namespace {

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
    EXPECT_EQ(Run("PRINT " + call + std::to_string(c.protocol) + ")\n", link), "0\n")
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
    const std::string printed = Run("PRINT DOWNLOAD(\"\", 7)\n", link, KillAfter(peer, 64 * 1024));
    EXPECT_EQ(peer, nullptr) << "the transfer ended before the peer was killed";
    EXPECT_NE(printed, "0\n");
    EXPECT_FALSE(printed.empty());
}

} // namespace
