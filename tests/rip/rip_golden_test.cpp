// Every scene of tests/rip/scenes against its expected picture and replies.
#include "rip_golden.h"

namespace rip {
namespace {

class RipGoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(RipGoldenTest, PictureAndRepliesMatch) {
    EXPECT_TRUE(MatchesGolden(GetParam()));
}

// The scene list is read when the tests are registered, so a new scene gets its own test without a
// change here.
INSTANTIATE_TEST_SUITE_P(Scenes, RipGoldenTest, testing::ValuesIn(RipSceneNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             // gtest refuses punctuation in test names, so "a-b" becomes "a_b";
                             // two scenes giving the same result would clash.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
} // namespace rip
