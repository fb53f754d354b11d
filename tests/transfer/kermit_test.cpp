// Kermit packets and sessions against scripted peers on the in-memory port, and our
// engine against itself over a line that loses and reorders whole packets.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/settings.h"
#include "app/transfer_status.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/kermit.h"
#include "transfer/transfer_front_end.h"

namespace fs = std::filesystem;

namespace {

// Checks the Kermit code in three layers. Packet tests compare the encoders and decoders with
// strings worked out by hand. Session tests feed a receiver or sender packets through an in-memory
// port, step it, and parse what it sent back, moving a manual clock where a time-out is wanted.
// The self tests join a sender and a receiver through two line filters that can lose or reorder
// packets, and compare the files. The status code is shared by the whole program, so it is cleared
// before the step or test whose result is read from it.
std::string Str(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}
// The pointer reaches into the string and is good only while the string lives; a temporary lasts
// until the end of the calling expression.
const uint8_t* U(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// --- Packets ------------------------------------------------------------------------------

TEST(KermitPackets, DefaultSendInitOffersThePublishedDefaults) {
    // Numbers travel as value + 32, so 80 becomes 'p' and CR (13) becomes '-'. PADC is a control
    // character and is XORed with 64 instead, which turns 0 into '@'. The four blanks at the end
    // are zeros for CAPAS, WINDO and the two digits of the long length.
    uint8_t data[13];
    ASSERT_EQ(EncodeSendInit(TKermitParameters{}, data), 13u);
    // MAXL 80, TIME 5, no padding, PADC 0, EOL CR, '#', 'Y', '1', '~', no CAPAS.
    EXPECT_EQ(Str(data, 13), "p% @-#Y1~    ");
    std::string packet = BuildPacket('S', 0, data, 13, 1, 0, 0, 13);
    // LEN counts what follows it: sequence, type, 13 data bytes and one check character make 16.
    EXPECT_EQ(packet[1], char(ToChar(16))); // LEN 16
}

TEST(KermitPackets, FramesAndChecks) {
    // The 0-length ACK of sequence 5 with each check type, worked by hand.
    std::string y1 = BuildPacket('Y', 5, nullptr, 0, 1, 0, 0, 13);
    // '#' is LEN 3 (sequence, type, one check character) plus 32, and '%' is sequence 5 plus 32.
    // The sum starts at LEN and leaves out the mark \x01.
    EXPECT_EQ(y1, std::string("\x01#%Y") + char(Check1('#' + '%' + 'Y')) + "\r");
    std::string y2 = BuildPacket('Y', 5, nullptr, 0, 2, 0, 0, 13);
    // LEN is 4 now, hence '$'. The sum is 36 + 37 + 89 = 162, sent as 162 >> 6 = 2 and 162 & 63 =
    // 34, that is as '"' and 'B'.
    uint32_t s = '$' + '%' + 'Y';
    EXPECT_EQ(y2, std::string("\x01$%Y") + char(ToChar((s >> 6) & 0x3F)) + char(ToChar(s & 0x3F)) +
                      "\r");
    // The Kermit CRC of "123456789" is 0x2189.
    uint16_t crc = 0;
    for (char c : std::string("123456789"))
        crc = KermitCrcStep(crc, uint8_t(c));
    EXPECT_EQ(crc, 0x2189);
    // Padding and EOL are the ones asked for.
    std::string padded = BuildPacket('N', 1, nullptr, 0, 1, 3, 'x', '\n');
    // Padding goes before the mark and is no part of LEN or the check.
    EXPECT_EQ(padded.substr(0, 4), "xxx\x01");
    EXPECT_EQ(padded.back(), '\n');
}

TEST(KermitPackets, CountOfNinetyFiveUsesTheExtendedHeader) {
    std::string data(92, 'a'); // 92 + 1 check + 2 = 95
    std::string p = BuildPacket('D', 1, U(data), data.size(), 1, 0, 0, 13);
    ASSERT_EQ(p[1], ' ');
    // The extended length counts data and check but not sequence, type or header check: 92 + 1 =
    // 93, which gives the base-95 digits 0 and 93. The blank in LEN is the 0 that announces this
    // form.
    EXPECT_EQ(p[4], char(ToChar(93 / 95)));
    EXPECT_EQ(p[5], char(ToChar(93 % 95)));
    // The header has its own check over the five characters from LEN to the second length digit,
    // so a damaged length can be noticed before it is used.
    uint32_t hs = uint8_t(p[1]) + uint8_t(p[2]) + uint8_t(p[3]) + uint8_t(p[4]) + uint8_t(p[5]);
    EXPECT_EQ(p[6], char(Check1(hs)));
    // One byte less gives 91 + 1 + 2 = 94, the last count that fits the normal header.
    std::string q = BuildPacket('D', 1, U(data), 91, 1, 0, 0, 13);
    EXPECT_EQ(q[1], char(ToChar(94)));
}

struct TCodingCase {
    const char* name;
    std::string bytes;
    bool qbin, rept;
    std::string encoded;
};

// A control byte is sent as '#' and the byte XOR 64, so 0x01 becomes "#A". A run is '~', count +
// 32 and the encoded byte: five 'z' give "~%z", and five '#' give "~%##" because the repeated byte
// still needs its own prefix. Four equal bytes stay as they are. 94 is the highest count, so of 95
// bytes one is left over. The eighth-bit prefix comes before the control prefix, as in "&#A" for
// 0x81.
const TCodingCase kCoding[] = {
    {"plain", "abc", false, false, "abc"},
    {"controls", std::string("\x01\r\x7f", 3), false, false, "#A#M#?"},
    {"prefixes", "#~&", true, true, "###~#&"},
    {"prefixesWithoutAgreement", "#~&", false, false, "##~&"},
    {"eighthBit", "\xC1\x81", true, false, "&A&#A"},
    {"eighthBitRaw", "\xC1\x81", false, false, "\xC1#\xC1"},
    {"runOfFive", "zzzzz", false, true, "~%z"},
    {"runOfFour", "zzzz", false, true, "zzzz"},
    {"runOfPrefix", "#####", false, true, "~%##"},
    {"runOf94", std::string(94, 'q'), false, true, "~~q"},
    {"runOf95", std::string(95, 'q'), false, true, "~~qq"},
};

class KermitCoding : public ::testing::TestWithParam<TCodingCase> {};

TEST_P(KermitCoding, EncodesAndDecodesBack) {
    const TCodingCase& c = GetParam();
    TKermitQuoting q;
    // A zero switches the prefix off, and its character then passes as plain data.
    q.qbin = c.qbin ? '&' : 0;
    q.rept = c.rept ? '~' : 0;
    uint8_t out[400];
    size_t consumed = 0;
    size_t n = EncodeData(q, U(c.bytes), c.bytes.size(), consumed, out, sizeof out);
    EXPECT_EQ(consumed, c.bytes.size());
    // PrintToString escapes control bytes, which keeps a failure message readable.
    EXPECT_EQ(testing::PrintToString(Str(out, n)), testing::PrintToString(c.encoded));
    uint8_t back[400];
    int64_t m = DecodeData(q, out, n, back, sizeof back);
    ASSERT_EQ(m, int64_t(c.bytes.size()));
    EXPECT_EQ(Str(back, size_t(m)), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, KermitCoding, ::testing::ValuesIn(kCoding),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KermitPackets, MalformedDataIsRefused) {
    TKermitQuoting q;
    q.qbin = '&';
    q.rept = '~';
    // The first four end before the byte their prefix announces. In the others the count is out of
    // range: 0x7F gives 95, one above the limit, and 0x1F gives -1. The literals are split so that
    // the 'a' is not read as another hex digit.
    for (std::string bad : {"ab#", "ab&", "~", "~%",
                            "~\x7f"
                            "a",
                            "~\x1f"
                            "a"})
        EXPECT_EQ(DecodeData(q, U(bad), bad.size(), nullptr, 0), -1) << bad;
    // With no output buffer DecodeData still checks the data and returns the decoded length: '~'
    // as a count is 126 - 32 = 94.
    std::string good = "~~a";
    EXPECT_EQ(DecodeData(q, U(good), good.size(), nullptr, 0), 94);
}

TEST(KermitPackets, EncodingFitsTheCapacity) {
    std::string data = RandomBytes(5000, 3);
    TKermitQuoting q;
    q.qbin = '&';
    q.rept = '~';
    uint8_t out[100];
    size_t consumed = 0;
    // The longest code for one step is five characters: '~', count, '&', '#' and the byte. A code
    // that does not fit is left out whole, so at most four of the 75 places stay empty, hence the
    // lower bound of 71. consumed tells where the next packet has to go on.
    size_t n = EncodeData(q, U(data), data.size(), consumed, out, 75);
    EXPECT_LE(n, 75u);
    EXPECT_GE(n, 71u);
    uint8_t back[400];
    ASSERT_EQ(DecodeData(q, out, n, back, sizeof back), int64_t(consumed));
    EXPECT_EQ(Str(back, consumed), data.substr(0, consumed));
}

TEST(KermitPackets, SendInitIsReadFieldByField) {
    // Two CAPAS bytes (the first with its continuation bit), then WINDO 8 and 1000.
    std::string init =
        std::string("~* @-#&3~") + char(ToChar(kCapasLongPackets | kCapasWindows | kCapasMore)) +
        char(ToChar(8)) + char(ToChar(8)) + char(ToChar(1000 / 95)) + char(ToChar(1000 % 95));
    // The long length proves that the second CAPAS byte was skipped. It is 10 * 95 + 50 = 1000; a
    // reader that ignored the continuation bit would start one character early and get 8 * 95 + 10
    // = 770, while WINDO would still read 8.
    TKermitParameters p = DecodeSendInit(U(init), init.size());
    EXPECT_EQ(p.maxl, 94);
    EXPECT_EQ(p.time, 10);
    EXPECT_EQ(p.qbin, '&');
    EXPECT_EQ(p.chkt, '3');
    EXPECT_EQ(p.capas & (kCapasLongPackets | kCapasWindows), kCapasLongPackets | kCapasWindows);
    EXPECT_EQ(p.windo, 8);
    EXPECT_EQ(p.longLength, 1000);
    // Short Send-Inits keep the defaults; a check type outside 1-3 is 1.
    TKermitParameters q = DecodeSendInit(U(std::string("^")), 1);
    // '^' is 94, and 94 - 32 = 62.
    EXPECT_EQ(q.maxl, 62);
    EXPECT_EQ(q.eol, 13);
    EXPECT_EQ(q.qctl, '#');
    EXPECT_EQ(DecodeSendInit(U(std::string("~* @-#YB")), 8).chkt, '1');
    // The block round-trips through its 15 bytes.
    uint8_t block[kKermitParameterBytes];
    PackParameters(p, block);
    TKermitParameters r = UnpackParameters(block);
    EXPECT_EQ(r.longLength, 1000);
    EXPECT_EQ(r.windo, 8);
}

// --- Sessions against a scripted peer -----------------------------------------------------

// A scripted peer's packets, with the check type agreed.
std::string Packet(char type, int seq, const std::string& data, int check = 1) {
    return BuildPacket(uint8_t(type), uint8_t(seq), U(data), data.size(), check, 0, 0, 13);
}

std::string SendInit(uint8_t chkt, uint8_t windo, uint16_t longLength, uint8_t qbin = 'Y') {
    TKermitParameters p;
    p.maxl = 94;
    p.qbin = qbin;
    p.chkt = chkt;
    p.windo = windo;
    p.longLength = longLength;
    // A capability bit is set only for a value that is not zero, so this helper cannot announce
    // windows together with WINDO 0.
    p.capas = uint8_t((windo ? kCapasWindows : 0) | (longLength ? kCapasLongPackets : 0));
    uint8_t data[13];
    EncodeSendInit(p, data);
    return Str(data, 13);
}

// The packets in what the engine sent: type, sequence and data (check not kept).
struct TSeen {
    char type;
    int seq;
    std::string data;
};
std::vector<TSeen> Parse(const std::string& bytes, int check) {
    std::vector<TSeen> out;
    size_t i = 0;
    while ((i = bytes.find('\x01', i)) != std::string::npos) {
        if (i + 4 > bytes.size())
            break;
        int len = UnChar(uint8_t(bytes[i + 1]));
        int seq = UnChar(uint8_t(bytes[i + 2]));
        char type = bytes[i + 3];
        // A Send-Init carries the one-character check whatever is agreed later, because nothing is
        // agreed yet when it is sent.
        int checkLength = type == 'S' ? 1 : check;
        if (len == 0) {
            // Here the length counts data and check. The data starts at offset 7, after mark, LEN,
            // sequence, type, two length digits and the header check.
            int n = UnChar(uint8_t(bytes[i + 4])) * 95 + UnChar(uint8_t(bytes[i + 5]));
            out.push_back({type, seq, bytes.substr(i + 7, size_t(n - checkLength))});
            i += 7 + size_t(n);
        } else {
            // LEN counts from the sequence on, so a LEN of 16 with one check character leaves 13
            // data bytes, and the packet takes 18 bytes from its mark. The search for the next
            // mark passes over the CR.
            out.push_back({type, seq, bytes.substr(i + 4, size_t(len - 2 - checkLength))});
            i += size_t(len) + 2;
        }
    }
    return out;
}

class KermitSession : public ::testing::Test {
protected:
    void SetUp() override { SetStatusCode(0); }
    // Starts a receiver that has agreed on the given parameters with the peer.
    void StartReceiver(uint8_t chkt, uint8_t windo, uint16_t longLength, uint8_t peerWindo = 0) {
        k_ = std::make_unique<TKermit>(&port_, 0);
        if (windo)
            k_->SetWindowSize(windo);
        if (longLength)
            k_->SetLongPacketLength(longLength);
        k_->SetDownloadDirectory(dir_.Path());
        ASSERT_EQ(k_->StartProtocol(kDirectionReceive), 0);
        // A peerWindo of 0 means that the peer announces the same window as ours.
        Feed(Packet('S', 0, SendInit(chkt, peerWindo ? peerWindo : windo, longLength)));
        check_ = chkt - '0';
        // TakeSent also empties the record, so a test's first Answers call does not show this ACK
        // again.
        auto seen = Parse(port_.TakeSent(), check_);
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].type, 'Y');
    }
    // Sends the bytes and steps the engine until it reports its end or 50 steps are done; true
    // means the session is over. It does not move the clock, so tests that want a time-out advance
    // it first and then call Feed with an empty string.
    bool Feed(const std::string& bytes) {
        port_.PeerSends(bytes);
        for (int i = 0; i < 50; ++i)
            if (k_->RunProtocolStep())
                return true;
        return false;
    }
    std::vector<TSeen> Answers() { return Parse(port_.TakeSent(), check_); }

    TManualClock clock_{100};
    TFakePort port_{16384, 16384};
    TScratchDir dir_;
    // Declared after the port it points to, so it is destroyed first.
    std::unique_ptr<TKermit> k_;
    int check_ = 1;
};

TEST_F(KermitSession, ReceiverAgreesOnWhatThePeerAndWeAnnounced) {
    StartReceiver('3', 20, 1000, 31);
    EXPECT_TRUE(k_->Negotiated());
    EXPECT_EQ(k_->AgreedCheck(), '3');
    EXPECT_EQ(k_->CheckType(), kCheckKermit);
    EXPECT_EQ(k_->WindowSize(), 20); // the smaller of the two
    EXPECT_EQ(k_->GetLongPackets(), 1000);
}

TEST_F(KermitSession, WindowOfZeroFromThePeerGivesOneSlot) {
    k_ = std::make_unique<TKermit>(&port_, 0);
    k_->SetWindowSize(8);
    k_->SetDownloadDirectory(dir_.Path());
    ASSERT_EQ(k_->StartProtocol(kDirectionReceive), 0);
    std::string init = SendInit('1', 0, 0);
    // Byte 9 is CAPAS, after nine fields of one character each. A window of 0 taken literally
    // would leave no room for a single packet.
    init[9] = char(ToChar(kCapasWindows)); // windows announced, WINDO 0
    Feed(Packet('S', 0, init));
    EXPECT_EQ(k_->WindowSize(), 1);
}

TEST_F(KermitSession, NamesArriveDecodedAndUnchangedInTheFolder) {
    StartReceiver('1', 0, 0);
    // "#", "~" and a byte above 127 in the name, prefixed as data; a path before it.
    std::string name = "../up/Mixed#Case~\xE9.Txt";
    TKermitQuoting q;
    // Only the repeat prefix is added: both sides said 'Y' for the eighth bit and neither asked
    // for it, so 0xE9 travels unprefixed.
    q.rept = '~';
    uint8_t enc[100];
    size_t used = 0;
    size_t n = EncodeData(q, U(name), name.size(), used, enc, sizeof enc);
    Feed(Packet('F', 1, Str(enc, n)));
    auto a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'Y');
    Feed(Packet('D', 2, "hello") + Packet('Z', 3, ""));
    EXPECT_EQ(StatusCode(), 0);
    // The path before the name is dropped, and the file is complete under its own name after 'Z',
    // before the session has ended with 'B'.
    EXPECT_TRUE(fs::exists(dir_.File("Mixed#Case~\xE9.Txt")));
    EXPECT_EQ(ReadFile(dir_.File("Mixed#Case~\xE9.Txt")), "hello");
    EXPECT_FALSE(fs::exists(dir_.File("../up")));
}

// Packets that came in one read wait in the engine, not in the port: whoever steps it must
// hear of them, or the last ones would wait for the next timer round. What follows the
// session's end is the host's.
TEST_F(KermitSession, PacketsReadAheadAreToldAndTheHostsBytesAfterTheEndAreGivenBack) {
    StartReceiver('1', 0, 0);
    port_.PeerSends(Packet('F', 1, "f.bin") + Packet('D', 2, "hello") + Packet('Z', 3, "") +
                    Packet('B', 4, "") + "$ ");
    EXPECT_FALSE(k_->RunProtocolStep());
    EXPECT_EQ(port_.InCount(), 0);
    EXPECT_TRUE(k_->HoldsInput());
    bool finished = false;
    for (int i = 0; i < 10 && !finished; ++i)
        finished = k_->RunProtocolStep();
    ASSERT_TRUE(finished);
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(ReadFile(dir_.File("f.bin")), "hello");
    // Taking the bytes also clears them, so they cannot be handed to the host twice.
    EXPECT_EQ(k_->TakeLeftInput(), "$ ");
    EXPECT_EQ(k_->TakeLeftInput(), "");
}

TEST_F(KermitSession, PacketsLongerThanAnnouncedAreBad) {
    StartReceiver('1', 0, 0); // we announced MAXL 80 and no long packets
    Feed(Packet('F', 1, "f.bin"));
    Answers();
    // LEN 82: two past MAXL (one past is taken: common peers count the length field).
    std::string big(79, 'x');
    Feed(Packet('D', 2, big));
    auto a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'N');
    EXPECT_EQ(a[0].seq, 2);
    std::string fits(78, 'x'); // LEN 81
    // The refused packet did not use up its sequence number, so 2 is still the one expected.
    Feed(Packet('D', 2, fits));
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'Y');
    // Long packets were not agreed: an extended header is bad too.
    Feed(Packet('D', 3, std::string(200, 'y')));
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'N');
}

TEST_F(KermitSession, DanglingPrefixesAndLongRunsAreBadPackets) {
    StartReceiver('1', 0, 0);
    Feed(Packet('F', 1, "f.bin"));
    Answers();
    // The check characters of both packets are right; only the coding of the data is bad. A NAK
    // therefore requires decoding before the answer: once acknowledged, a packet would not be sent
    // again.
    for (std::string bad : {"abc#", "~\x7f"
                                    "a"}) {
        Feed(Packet('D', 2, bad));
        auto a = Answers();
        ASSERT_EQ(a.size(), 1u) << bad;
        EXPECT_EQ(a[0].type, 'N') << bad;
    }
}

TEST_F(KermitSession, WindowTakesOnlyItsSequencesAndNaksTheGap) {
    StartReceiver('1', 4, 0);
    Feed(Packet('F', 1, "w.bin"));
    Answers();
    // 2 lost; 3 and 4 arrive: a NAK for 2, ACKs for 3 and 4.
    Feed(Packet('D', 3, "33") + Packet('D', 4, "44"));
    auto a = Answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].type, 'N');
    EXPECT_EQ(a[0].seq, 2);
    EXPECT_EQ(a[1].seq, 3);
    EXPECT_EQ(a[2].seq, 4);
    // Sequence 6 is past the window of four from 2: not taken, not answered.
    Feed(Packet('D', 6, "66"));
    EXPECT_TRUE(Answers().empty());
    // Nothing past the gap was written.
    EXPECT_EQ(fs::file_size(k_->ReceiveFile().WrittenPath()), 0u);
    // The missing packet releases the two held behind it. The window then starts at 5, so sequence
    // 6, ignored above, is now taken for the 'Z'.
    Feed(Packet('D', 2, "22"));
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].seq, 2);
    Feed(Packet('D', 5, "55") + Packet('Z', 6, ""));
    EXPECT_EQ(ReadFile(dir_.File("w.bin")), "22334455");
}

TEST_F(KermitSession, GapAtEndOfFileFailsTheFile) {
    std::vector<int16_t> events;
    // The lambda captures nothing and reaches the list through a static pointer. It hides the
    // shared gEvents and is valid only as long as the local vector lives.
    static std::vector<int16_t>* gEvents;
    gEvents = &events;
    StartReceiver('1', 4, 0);
    k_->SetEventCallback([](TAbstractProtocol&, int16_t e) { gEvents->push_back(e); });
    Feed(Packet('F', 1, "g.bin"));
    Feed(Packet('D', 2, "22") + Packet('D', 4, "44"));
    Answers();
    // With 3 missing the window covers 3 to 6, so this 'Z' is inside it and is accepted. The
    // session then ends with an error instead of closing a file with a hole; the held packet 4 is
    // not written.
    EXPECT_TRUE(Feed(Packet('Z', 5, "")));
    EXPECT_EQ(StatusCode(), kStatusKermitGap);
    EXPECT_NE(StatusStringId(kStatusKermitGap), kUnknownStatusString);
    auto a = Answers();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back().type, 'E');
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), kEventReceiveFailed);
    // What was acknowledged in order is on disk.
    EXPECT_EQ(ReadFile(k_->ReceiveFile().WrittenPath()), "22");
}

TEST_F(KermitSession, OtherPacketTypesAreAnsweredAndReadingGoesOn) {
    StartReceiver('1', 0, 0);
    Feed(Packet('X', 1, "text"));
    auto a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'Y');
    Feed(Packet('Q', 1, ""));
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'E');
    Feed(Packet('F', 1, "o.bin"));
    // The unknown packet is answered with an error but does not use up sequence 2, so the data
    // packet below still gets it. The two answers are the ACK of the 'F' and this error.
    Feed(Packet('Q', 2, ""));
    a = Answers();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].type, 'E');
    Feed(Packet('D', 2, "data") + Packet('Z', 3, ""));
    EXPECT_TRUE(Feed(Packet('B', 4, "")));
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(ReadFile(dir_.File("o.bin")), "data");
}

TEST_F(KermitSession, DiscardedFileLeavesAFileThatWasThere) {
    WriteFile(dir_.File("keep.txt"), "old contents");
    StartReceiver('1', 0, 0);
    k_->SetReceiveMode(kExistingOverwrite);
    Feed(Packet('F', 1, "keep.txt"));
    Feed(Packet('D', 2, "new"));
    // "D" in the end-of-file packet tells the receiver to discard the file. Even in overwrite mode
    // the old contents must not be touched before a new file is complete.
    EXPECT_TRUE(Feed(Packet('Z', 3, "D")));
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    k_->DiscardPartialFile();
    EXPECT_EQ(ReadFile(dir_.File("keep.txt")), "old contents");
}

TEST_F(KermitSession, SilentPeerTimesOut) {
    k_ = std::make_unique<TKermit>(&port_, 0);
    // The mask matches no file, which does not matter here: without an answer the sender never
    // gets past its Send-Init.
    k_->SetSendMask(dir_.File("nothing*"));
    ASSERT_EQ(k_->StartProtocol(kDirectionSend), 0);
    bool finished = false;
    for (int i = 0; i < 20 && !finished; ++i) {
        clock_.AdvanceTicks(200);
        finished = Feed("");
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(StatusCode(), kStatusTimeout);
    // Eleven tries of the Send-Init, then an E packet.
    auto a = Answers();
    EXPECT_EQ(a.back().type, 'E');
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const TSeen& s) { return s.type == 'S'; }), 11);
}

TEST_F(KermitSession, ReceiverAsksForALostSendInitAtEachTimeOut) {
    k_ = std::make_unique<TKermit>(&port_, 0);
    k_->SetDownloadDirectory(dir_.Path());
    ASSERT_EQ(k_->StartProtocol(kDirectionReceive), 0);
    Feed("");
    EXPECT_TRUE(Answers().empty()); // nothing is asked before the wait is over
    // Two rounds show that the request is repeated, with exactly one NAK for each time-out.
    for (int round = 0; round < 2; ++round) {
        clock_.AdvanceTicks(200);
        Feed("");
        auto a = Answers();
        ASSERT_EQ(a.size(), 1u) << "round " << round;
        EXPECT_EQ(a[0].type, 'N');
        EXPECT_EQ(a[0].seq, 0);
    }
    // The sender's answer to the NAK is taken as a first Send-Init would be.
    Feed(Packet('S', 0, SendInit('1', 0, 0)));
    auto a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, 'Y');
    EXPECT_TRUE(k_->Negotiated());
}

TEST_F(KermitSession, CancelTellsThePeer) {
    StartReceiver('1', 0, 0);
    bool cancel = false;
    k_->SetStatusWindow(new TFakeStatusView(&cancel));
    Feed(Packet('F', 1, "c.bin"));
    Answers();
    // Set after the ACK of the 'F' has been taken, so the next answers belong to the cancel alone.
    cancel = true;
    bool finished = false;
    for (int i = 0; i < 5 && !finished; ++i) {
        clock_.AdvanceTicks(200);
        finished = Feed("");
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    auto a = Answers();
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0].type, 'Y');
    // "Z" in an ACK asks the sender to stop the whole batch; the 'E' that follows ends the session
    // for a peer that does not react.
    EXPECT_EQ(a[0].data, "Z");
    EXPECT_EQ(a.back().type, 'E');
}

// --- Settings -----------------------------------------------------------------------------

TEST(KermitFactory, BuildsFromTheSettings) {
    ResetSettings();
    TZevlinConfig& c = Settings().Config;
    c.KermitMaxPacket = 500;
    c.KermitWindows = 31;
    c.KermitCheck1 = 0, c.KermitCheck2 = 1, c.KermitCheckCrc = 0;
    c.KermitPadCount = 2;
    c.KermitPadChar = 'x';
    c.KermitHibitPrefix = '&';
    SetStatusCode(0);
    std::unique_ptr<TAbstractProtocol> p(CreateProtocol(nullptr, kProtoKermit, false));
    ASSERT_TRUE(p);
    EXPECT_EQ(StatusCode(), 0);
    auto* k = dynamic_cast<TKermit*>(p.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->ProtocolNumber(), kProtoKermit);
    // 31 is cut down to 27 on the way to the engine. SetWindowSize refuses 28 and sets an error
    // status, so the clean status above shows that the factory limits the value first.
    EXPECT_EQ(k->Parameters().windo, 27);
    EXPECT_EQ(k->Parameters().longLength, 500);
    EXPECT_EQ(k->Parameters().chkt, '2');
    EXPECT_EQ(k->CheckType(), kCheckSum2);
    EXPECT_EQ(k->Parameters().npad, 2);
    EXPECT_EQ(k->Parameters().qbin, '&');
    EXPECT_TRUE(ProtocolAvailable(kProtoKermit));
    c.KermitCheck2 = 0, c.KermitCheckCrc = 1;
    std::unique_ptr<TAbstractProtocol> q(CreateProtocol(nullptr, kProtoKermit, true));
    EXPECT_EQ(q->CheckType(), kCheckKermit);
    // The settings are global, and changed values would leak into later tests.
    ResetSettings();
}

TEST(KermitFactory, SettersRefuseWhatTheProtocolCannotDo) {
    TKermit k(nullptr, 0);
    SetStatusCode(0);
    k.SetWindowSize(28);
    EXPECT_EQ(StatusCode(), kStatusProgramError);
    // A refused value leaves the old one in place; here that is still the default of no windows.
    EXPECT_EQ(k.Parameters().windo, 0);
    SetStatusCode(0);
    k.SetLongPacketLength(1025);
    EXPECT_EQ(StatusCode(), kStatusProgramError);
    SetStatusCode(0);
    k.SetCheckType(kCheckCrc16);
    EXPECT_EQ(StatusCode(), kStatusProgramError);
    EXPECT_EQ(k.Parameters().chkt, '1');
}

// --- Our engine against itself --------------------------------------------------------------

struct TSelfCase {
    const char* name;
    uint16_t windows;
    uint16_t longLength;
    int16_t check;
    TLineFaults faults;
    // Last and with a default, so that rows without a 7-bit line can leave it out.
    uint8_t qbin = 'Y';
};

const TSelfCase kSelf[] = {
    {"clean", 4, 1024, kCheckKermit, {}},
    {"stopAndWaitDrops", 0, 0, kCheckSum, {0, 0, 0, 3, 0, false, 60000, 0}},
    {"windowDropsAndReorders", 8, 500, kCheckSum2, {0, 0, 0, 5, 0, false, 50000, 50000}},
    {"fullWindowReorders", 27, 1024, kCheckKermit, {0, 0, 0, 7, 0, false, 20000, 100000}},
    {"sevenBitLine", 4, 200, kCheckKermit, {0, 0, 0, 9, 0, true, 0, 0}, '&'},
};

class KermitSelf : public ::testing::TestWithParam<TSelfCase> {};

TEST_P(KermitSelf, FilesArriveIdentical) {
    const TSelfCase& c = GetParam();
    TManualClock clock(100);
    TScratchDir dir;
    fs::create_directories(dir.File("out"));
    fs::create_directories(dir.File("in"));
    std::vector<std::pair<std::string, std::string>> files = {
        {"random.bin", RandomBytes(150000, 1)},
        {"runs.txt", std::string(3000, 'a') + std::string(200, '\0') + "end"},
        {"empty", ""},
    };
    std::vector<std::string> list;
    for (auto& f : files) {
        WriteFile(dir.File("out/" + f.first), f.second);
        list.push_back(dir.File("out/" + f.first));
    }
    TFakePort a(16384, 16384), b(16384, 16384);
    TKermit sender(&a, 0), receiver(&b, 0);
    for (TKermit* k : {&sender, &receiver}) {
        k->SetWindowSize(c.windows);
        k->SetLongPacketLength(c.longLength);
        k->SetCheckType(c.check);
    }
    // The sender alone asks for the prefix; the receiver keeps its 'Y' and consents. Reading the
    // block back after the setters keeps their values.
    TKermitParameters p = sender.Parameters();
    p.qbin = c.qbin;
    sender.SetParameters(p);
    sender.SetSendList(list);
    sender.SetNextFileCallback(NextListedFile);
    receiver.SetDownloadDirectory(dir.File("in"));
    ASSERT_EQ(sender.StartProtocol(kDirectionSend), 0);
    ASSERT_EQ(receiver.StartProtocol(kDirectionReceive), 0);
    TLineFilter toB(c.faults, 0), toA(c.faults, 1);
    bool doneA = false, doneB = false;
    uint16_t statusA = 0, statusB = 0;
    std::string trace;
    // The limit on rounds turns a deadlock between the two engines into a failed test instead of
    // an endless one.
    for (int round = 0; round < 200000 && !(doneA && doneB); ++round) {
        if (!doneA) {
            // Both engines report through the same status code, so it is cleared before each step
            // and copied right after it. Otherwise one side's error would be charged to the other.
            SetStatusCode(0);
            doneA = sender.RunProtocolStep();
            statusA = StatusCode();
        }
        std::string fromA = a.TakeSent();
        if (!doneB) {
            SetStatusCode(0);
            doneB = receiver.RunProtocolStep();
            statusB = StatusCode();
        }
        std::string fromB = b.TakeSent();
        if (trace.size() < 100000)
            trace += "A>" + fromA + "\nB>" + fromB + "\n";
        std::string toBBytes, toABytes;
        toB.Pass(fromA.data(), fromA.size(), toBBytes);
        toA.Pass(fromB.data(), fromB.size(), toABytes);
        // Time moves only when neither side sent anything and the filters hold nothing back. While
        // packets flow the clock stands still, so a time-out means real silence, such as after a
        // lost packet.
        if (fromA.empty() && fromB.empty()) {
            toB.Flush(toBBytes);
            toA.Flush(toABytes);
            if (toBBytes.empty() && toABytes.empty())
                clock.AdvanceTicks(1);
        }
        // Delivered after both sides have stepped, so each hears the other one round later,
        // whichever of them runs first.
        b.PeerSends(toBBytes);
        a.PeerSends(toABytes);
    }
    ASSERT_TRUE(doneA && doneB);
    EXPECT_EQ(statusA, 0) << StatusText(statusA);
    EXPECT_EQ(statusB, 0) << StatusText(statusB) << " states " << sender.State() << "/"
                          << receiver.State() << " trace " << trace.substr(0, 3000);
    for (auto& f : files)
        EXPECT_TRUE(ReadFile(dir.File("in/" + f.first)) == f.second) << f.first;
    // Without this a filter that dropped nothing would let the lossy rows pass and prove nothing.
    if (c.faults.packetDropPpm) {
        EXPECT_GT(toB.Damaged() + toA.Damaged(), 0u);
    }
    // A setting of 0 means no windows, which still leaves one packet under way at a time.
    EXPECT_EQ(sender.WindowSize(), std::max<int>(c.windows, 1));
}

INSTANTIATE_TEST_SUITE_P(Table, KermitSelf, ::testing::ValuesIn(kSelf),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
