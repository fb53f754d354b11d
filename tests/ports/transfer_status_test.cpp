/*
 * Checks how a transfer status code becomes text, and that port calls clear the status word.
 * StatusStringId turns a code into a string number, and StatusText loads that string from the
 * current resource module. The word and the current module are both shared by the whole process,
 * so a test that replaces the module puts the former one back.
 */
#include "app/transfer_status.h"
#include "platform/sys/resources.h"
#include "ports/null_port.h"
#include "tests/support/fake_port.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferStatus, StringNumbers) {
    // Runs of codes map to runs of strings, so the cases are mostly the ends of a run: 150 to 162
    // gives 1009 to 1021, and 9925 to 9938 gives 1053 to 1066. Codes just outside, such as 9939
    // and 9984, must fall back to 1076.
    struct {
        uint16_t code, id;
    } const cases[] = {
        {0, 1000},
        {2, 1001},
        {6, 1005},
        {8, 1006},
        {15, 1007},
        {18, 1008},
        {150, 1009},
        {162, 1021},
        {2920, 1022},
        {2925, 1027},
        {8102, 1028},
        {8904, 1029},
        {8909, 1030},
        {9900, 1031},
        {9908, 1039},
        {9920, 1051},
        {9950, 1052},
        {9925, 1053},
        {9933, 1061},
        {9938, 1066},
        {9985, 1067},
        {9993, 1075},
        // No text of their own.
        {1, 1076},
        {7, 1076},
        {101, 1076},
        {103, 1076},
        {9921, 1076},
        {9939, 1076},
        {9984, 1076},
        {9994, 1076},
        {65535, 1076},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusStringId(c.code), c.id) << c.code;
}

TEST(TransferStatus, TextsFromTheStringTable) {
    static const TResString strings[] = {
        {1009, "Disk is write-protected"},
        {1061, "Zmodem - not allowed to overwrite file"},
        {1076, "Unknown status code %u"},
    };
    TResourceModule module{};
    module.name = "test";
    module.strings = strings;
    module.stringCount = std::size(strings);
    const TResourceModule* before = CurrentResourceModule();
    SetResourceModule(&module);
    EXPECT_EQ(StatusText(150), "Disk is write-protected");
    EXPECT_EQ(StatusText(9933), "Zmodem - not allowed to overwrite file");
    // Code 101 maps to string 1076, whose %u is then filled with the code itself.
    EXPECT_EQ(StatusText(101), "Unknown status code 101");
    EXPECT_EQ(StatusText(7), "Unknown status code 7");
    // The module lives on this test's stack, so it must be taken out of use before the function
    // returns.
    SetResourceModule(before);
}

TEST(TransferStatus, PortApiClearsTheWord) {
    EXPECT_EQ(SetStatusCode(kStatusZmodemNoOverwrite), kStatusZmodemNoOverwrite);
    EXPECT_EQ(StatusCode(), kStatusZmodemNoOverwrite);
    TFakePort port;
    port.PeerSends("a");
    uint8_t c;
    ASSERT_TRUE(port.GetByte(&c));
    EXPECT_EQ(StatusCode(), kStatusOk);
    SetStatusCode(kStatusTimeout);
    ASSERT_TRUE(port.PutByte('b'));
    EXPECT_EQ(StatusCode(), kStatusOk);
    // Also when nothing can move.
    TNullPort null(CBR_9600, NOPARITY, 8, ONESTOPBIT);
    SetStatusCode(kStatusTimeout);
    char buf[4];
    // The null port moves nothing and returns 0, yet the call still clears the word set just
    // before.
    EXPECT_EQ(null.ReadBlock(buf, 4), 0);
    EXPECT_EQ(StatusCode(), kStatusOk);
}

} // namespace
