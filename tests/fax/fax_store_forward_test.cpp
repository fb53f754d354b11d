// A fax both ways through the class 2 modem double: a document sent on one call is kept by
// the far machine and delivered on the next call, which must store the very pages sent.
#include <gtest/gtest.h>

#include "fax/fax_answer.h"
#include "fax/fax_call.h"
#include "fax/t4_coder.h"
#include "platform/sys/host_files.h"
#include "tests/support/class2_fax_modem.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace fax;
using namespace faxtest;

namespace {

// Keeps message ids instead of showing boxes, so a test can tell a quiet answer (an empty list)
// from one that complained, and about what.
class TQuietHost : public TFaxAnswerHost {
public:
    std::vector<uint16_t> messages;
    // The status views write into this log while a call runs, so the host has to outlive them.
    TRecordingStatus::TLog log;
    void MessageBox(uint16_t id) override { messages.push_back(id); }
    std::unique_ptr<TFaxStatusView> CreateReceiveStatus() override {
        return std::make_unique<TRecordingStatus>(log);
    }
    bool SoftwareFlow() override { return false; }
};

using TRow = std::array<uint8_t, kT4RowBytes>;

// Every fifth byte is set, and the seed shifts the pattern: seed 0 sets bytes 0, 5, 10 and so on
// to 0xF0, seed 1 sets bytes 1, 6, 11 and so on to 0xF1.
TRow RowOf(int seed) {
    TRow row{};
    for (int i = 0; i < kT4RowBytes; ++i)
        row[size_t(i)] = uint8_t((i * 7 + seed * 13) % 5 == 0 ? 0xF0 ^ seed : 0);
    return row;
}

struct TStoreForward : ::testing::Test {
    TManualClock clock;
    TScratchDir dir;

    std::string Document(const std::vector<std::vector<TRow>>& pages) {
        const std::string path = dir.File("doc.raster");
        TRasterFaxWriter w(path);
        uint8_t code[kT4LineBufferBytes];
        for (size_t p = 0; p < pages.size(); ++p) {
            // Ends the page before, so two pages pass here once and the last one is left to
            // Commit.
            if (p)
                w.EndPage();
            // The encoder fills the buffer and returns its length before WriteLine is entered, so
            // one buffer serves all rows.
            for (const TRow& row : pages[p])
                EXPECT_TRUE(w.WriteLine(code, EncodeT4Line(row.data(), code)));
        }
        EXPECT_TRUE(w.Commit());
        return path;
    }

    // Sends the document as the dialer does: prepare, dial, send, end. The pages the far
    // machine kept.
    std::vector<std::string> Send(const std::string& doc, bool& sent) {
        TFakePort port;
        TClass2FaxModem modem(port, clock);
        TFaxCall call;
        EXPECT_EQ(call.Prepare(port, 14400, true, "5551234", false), TFaxCall::kReady);
        EXPECT_EQ(modem.LocalId(), "5551234");
        SendPortString(port, "ATD5550100\r");
        std::string line;
        // Stops at +FCON or when no line comes; the check after the loop tells the two apart. The
        // dialing is done here by hand, and Send takes over a connected line.
        while (ReadPortLine(port, line, 255, 60) && line != "+FCON") {
        }
        EXPECT_EQ(line, "+FCON");
        TRecordingStatus::TLog log;
        sent = call.Send(std::make_unique<TRecordingStatus>(log), "5550100", "Acme", doc);
        EXPECT_EQ(call.Engine()->RemoteId(), "5550100");
        call.End();
        // End must hand the modem back in class 0, as its last command.
        EXPECT_EQ(modem.Commands().back(), "AT+FCLASS=0");
        return modem.pages;
    }
};

TEST_F(TStoreForward, AFaxSentIsTheFaxReceived) {
    std::vector<std::vector<TRow>> pages(2);
    for (int i = 0; i < 12; ++i) {
        // Seeds 0 to 11 and 100 to 111 give the pages different rows, so swapped or repeated pages
        // would be noticed.
        pages[0].push_back(RowOf(i));
        pages[1].push_back(RowOf(100 + i));
    }
    pages[0][3][7] = 0x10; // a DLE in the data
    bool sent = false;
    const std::vector<std::string> kept = Send(Document(pages), sent);
    EXPECT_TRUE(sent);
    // Stops here on a wrong count, since the loop below indexes kept by page.
    ASSERT_EQ(kept.size(), 2u);

    TFakePort port;
    TClass2FaxModem modem(port, clock);
    // On the second call the double is the sender and offers the pages kept from the first.
    modem.pages = kept;
    TQuietHost host;
    const std::string path = ReserveReceivedFaxFile(dir.File("in"));
    ASSERT_TRUE(AnswerFaxCall(host, port, nullptr, path, "Acme"));
    EXPECT_TRUE(modem.ReversedOrder());
    EXPECT_TRUE(host.messages.empty());
    TFaxFile file;
    ASSERT_TRUE(file.Open(path)) << file.ErrorText();
    EXPECT_TRUE(file.IsFine());
    EXPECT_STREQ(file.Header().remoteId, "5550100");
    ASSERT_EQ(file.Pages().size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadPage(p, data));
        EXPECT_EQ(std::string(data.begin(), data.end()), kept[p]) << "page " << p;
        // The first line decodes to its row, white as 1.
        uint8_t row[kT4RowBytes];
        // One byte and 4 bits are skipped: the 12 bits of the T.4 end-of-line code that stands
        // before the first row.
        DecodeT4Line(std::span(data).subspan(1), 4, row);
        // RowOf writes black as 1 and the decoder gives white as 1, so a byte 0xF0 comes back as
        // 0x0F.
        for (int i = 0; i < kT4RowBytes; ++i)
            ASSERT_EQ(row[i], uint8_t(~pages[p][0][size_t(i)])) << "page " << p << " byte " << i;
    }
}

TEST_F(TStoreForward, RefusedCommandsFailCleanly) {
    {
        TFakePort port;
        TClass2FaxModem modem(port, clock);
        // Each block refuses a command of a different stage: this one already fails in Prepare,
        // which must leave no engine behind.
        modem.refuse = "AT+FCLASS=2";
        TFaxCall call;
        EXPECT_EQ(call.Prepare(port, 9600, false, "1", false), TFaxCall::kInitFailed);
        EXPECT_EQ(call.Engine(), nullptr);
    }
    {
        TFakePort port;
        TClass2FaxModem modem(port, clock);
        // Preparing and connecting still work here; the refusal is met inside Send, which has to
        // report it as the last status.
        modem.refuse = "AT+FDT";
        TFaxCall call;
        ASSERT_EQ(call.Prepare(port, 9600, false, "1", false), TFaxCall::kReady);
        SendPortString(port, "ATD1\r");
        std::string line;
        while (ReadPortLine(port, line, 255, 60) && line != "+FCON") {
        }
        TRecordingStatus::TLog log;
        EXPECT_FALSE(
            call.Send(std::make_unique<TRecordingStatus>(log), "1", "One", Document({{RowOf(1)}})));
        EXPECT_EQ(log.statuses.back(), kStrFaxFailed);
    }
    {
        TFakePort port;
        TClass2FaxModem modem(port, clock);
        modem.refuse = "AT+FCR";
        TQuietHost host;
        const std::string path = ReserveReceivedFaxFile(dir.Path());
        EXPECT_FALSE(AnswerFaxCall(host, port, nullptr, path, "Acme"));
        EXPECT_EQ(host.messages, std::vector<uint16_t>{kStrModemInitFailed});
        // A failed answer must not leave an empty fax under the name reserved for it.
        EXPECT_FALSE(hostfs::FileExists(path));
    }
}

} // namespace
