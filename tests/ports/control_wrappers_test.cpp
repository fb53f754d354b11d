// The control wrappers: creation blocks and the private messages their members send.
#include <gtest/gtest.h>

#include <vector>

#include "ports/control_wrappers.h"

namespace {

struct TSent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Records what a wrapper sends; a tool's index is its id plus 1000.
template <class Base> class TRecording : public Base {
public:
    using Base::Base;
    std::vector<TSent> sent;

protected:
    // Takes the place of the real send, so the tests need no window and can look at the raw
    // parameters.
    LRESULT Send(UINT msg, WPARAM wp, LPARAM lp) override {
        sent.push_back({msg, wp, lp});
        return msg == kMsgToolIdToIndex ? LRESULT(wp + 1000) : 0;
    }
};

TEST(ControlWrappers, MeterMessages) {
    TRecording<TMeterControl> meter(nullptr, 104);
    EXPECT_STREQ(meter.GetClassName(), "rukMeterControl");
    meter.SetMeterValue(100);
    meter.SetMeterColor(1, -2);
    ASSERT_EQ(meter.sent.size(), 2u);
    // The message numbers are written out instead of using the constants, so a changed constant
    // shows up here.
    EXPECT_EQ(meter.sent[0].msg, 0x7F3Cu);
    EXPECT_EQ(meter.sent[0].wParam, 100);
    EXPECT_EQ(meter.sent[1].msg, 0x7F3Du);
    EXPECT_EQ(meter.sent[1].lParam, -2); // the colour sign-extended
}

TEST(ControlWrappers, MeterDrawsTheValueItIsSent) {
    TMeterControl meter(nullptr, 104);
    meter.EvMeterValue(55, 0);
    EXPECT_EQ(meter.Value(), 55);
    meter.EvMeterValue(250, 0);
    // Values above 100 are cut to 100 when they arrive, not when they are sent.
    EXPECT_EQ(meter.Value(), 100);
}

TEST(ControlWrappers, CreationBlocksAreCapped) {
    // More ids than the block takes. Of 130 the first 120 are kept, so the last one is at index
    // 119 and is 500 + 119 = 619.
    std::vector<uint16_t> ids(130);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = uint16_t(500 + i);
    const uint8_t options[4] = {1, 2, 3, 4};
    TToolbox box(nullptr, 7, "Tools", 0, 0, 10, 10, 0, options, 130, ids.data());
    EXPECT_EQ(box.Block().Count, 120);
    EXPECT_EQ(box.Block().Options[3], 4);
    EXPECT_EQ(int(box.Block().Ids[119]), 619);
    EXPECT_STREQ(box.GetClassName(), "rukToolbox");

    uint8_t tools[50][6] = {};
    // Marks the last tool that fits and the first one beyond the cap of 40; the count of 50 passed
    // below must come out as 40.
    tools[39][5] = 0xAB;
    tools[40][0] = 0xCD;
    TToolbar bar(nullptr, 8, 0, 0, 10, 10, 0, 0x12345678, options, 50, tools);
    EXPECT_EQ(bar.Block().Count, 40);
    EXPECT_EQ(uint32_t(bar.Block().Value), 0x12345678u);
    EXPECT_EQ(bar.Block().Tools[39][5], 0xAB);
    EXPECT_STREQ(bar.GetClassName(), "rukToolbar");
}

TEST(ControlWrappers, ToolMessagesUseTheIndex) {
    TRecording<TToolbox> box(nullptr, 9);
    box.Hide(7, true);
    box.UnhideAll();
    box.Unselect();
    box.Resize(30, 40);
    // Four calls give five messages, because Hide first asks for the tool's index and then sends
    // its own message with the answer.
    ASSERT_EQ(box.sent.size(), 5u);
    EXPECT_EQ(box.sent[0].msg, UINT(kMsgToolIdToIndex));
    EXPECT_EQ(box.sent[1].msg, 0x7F4Fu);
    EXPECT_EQ(box.sent[1].wParam, 1007); // the index of tool 7, not its id
    EXPECT_EQ(box.sent[1].lParam, 1);
    // UnhideAll and Unselect pass 0xFFFF in place of an index, so neither looks one up first.
    EXPECT_EQ(box.sent[2].wParam, 0xFFFF);
    EXPECT_EQ(box.sent[3].msg, 0x7F46u);
    EXPECT_EQ(box.sent[3].wParam, 0xFFFF);
    // Resize puts its second argument, 40, in lParam.
    EXPECT_EQ(box.sent[4].lParam, 40);
}

} // namespace
