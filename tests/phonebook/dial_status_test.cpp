// The dialer's status lines: as many as fit, the oldest pushed out by a new one, the last
// one replaced in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/dial_status.h"
#include "platform/ui/dialog.h"
#include "tests/support/ui_test_support.h"

namespace {

TEST(DialStatus, KeepsAsManyLinesAsFitAndScrollsTheOldestOut) {
    TWindow parent(nullptr);
    parent.Attr.W = 300, parent.Attr.H = 200;
    auto* status = new TDialStatus(&parent, TRect(10, 10, 210, 110));
    ASSERT_TRUE(parent.Create());
    const int capacity = status->Capacity();
    ASSERT_GE(capacity, 3);
    EXPECT_EQ(status->GetClientRect().Height(), 100);
    for (int i = 0; i < capacity; ++i)
        status->AddLine("line " + std::to_string(i));
    EXPECT_EQ(int(status->Lines().size()), capacity);
    status->AddLine("newest");
    ASSERT_EQ(int(status->Lines().size()), capacity);
    EXPECT_EQ(status->Lines().front(), "line 1");
    EXPECT_EQ(status->Lines().back(), "newest");

    // A replacement must not scroll: the count stays at capacity and just the back line changes.
    status->ReplaceLastLine("Waiting for connect. Cycle in 9 seconds");
    EXPECT_EQ(status->Lines().back(), "Waiting for connect. Cycle in 9 seconds");
    EXPECT_EQ(int(status->Lines().size()), capacity);
    GrabToPng(*status, ScreenshotPath("dial_status"));
    parent.Destroy();
}

// With nothing to replace, the call has to act as an add. The window text ends each line with a
// newline, the last one included.
TEST(DialStatus, ReplacingWithNoLinesAddsOne) {
    TWindow parent(nullptr);
    auto* status = new TDialStatus(&parent, TRect(0, 0, 100, 40));
    ASSERT_TRUE(parent.Create());
    status->ReplaceLastLine("Dialing");
    EXPECT_EQ(status->Lines(), (std::vector<std::string>{"Dialing"}));
    EXPECT_EQ(GetWindowText(status->GetHandle()), "Dialing\n");
    parent.Destroy();
}

} // namespace
