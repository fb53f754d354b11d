// The macro bar under the offscreen platform: labels of the shown set, the layout, the set
// button, and a click that runs the key's macro text from idle processing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "terminal/macro_bar.h"
#include "tests/support/ui_test_support.h"

namespace {

// Texts longer than a cell's field are cut to it, as the settings keep them.
void SetCell(int key, int set, const std::string& text, const std::string& label) {
    // This writes straight into the shared settings and tells no bar about it, so a test that
    // changes a cell after the bar exists must call UpdateLabels itself.
    TMacroKeyCell& cell = Settings().MacroKeys.Keys[key][set];
    // string::copy writes no terminator, so the zero fill and the limit of size minus one together
    // keep each field a terminated string, even when the text is cut.
    std::memset(cell.Text, 0, sizeof cell.Text);
    std::memset(cell.Label, 0, sizeof cell.Label);
    text.copy(cell.Text, sizeof cell.Text - 1);
    label.copy(cell.Label, sizeof cell.Label - 1);
}

class MacroBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        // Every cell gets its own text and label, so a mix-up of key and set shows in the result:
        // key 5 in set 2 holds "text5.2" and "L5.2". The table is filled before the bar is built.
        for (int key = 0; key < 10; ++key)
            for (int set = 0; set < 4; ++set)
                SetCell(key, set,
                        std::string("text")
                            .append(std::to_string(key))
                            .append(".")
                            .append(std::to_string(set)),
                        std::string("L")
                            .append(std::to_string(key))
                            .append(".")
                            .append(std::to_string(set)));
        parent_.Attr.W = 700, parent_.Attr.H = 100;
        // The callback receives a view, and emplace_back copies it into a string, so ran_ stays
        // valid after the call returns.
        bar_ = new TMacroBar(&parent_, [this](std::string_view text) { ran_.emplace_back(text); });
        ASSERT_TRUE(parent_.Create());
        parent_.Show(SW_SHOW);
        bar_->MoveWindow(0, 0, 642, TMacroBar::kHeight);
        // Pending events are handled here so that the tests read the geometry of a finished
        // layout.
        QCoreApplication::processEvents();
        Settle();
    }
    void TearDown() override { parent_.Destroy(); }

    // Captions come in id order: the set button first, then the ten keys, the last of which is key
    // 0.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (int id = TMacroBar::kSetButton; id <= TMacroBar::kLastKey; ++id)
            out.push_back(bar_->Button(id)->GetCaption());
        return out;
    }
    TPoint Centre(TWindow& w) {
        TRect r = w.GetClientRect();
        return {r.Width() / 2, r.Height() / 2};
    }
    // A click on its own only leaves the action pending; the idle call carries it out, so both
    // steps are needed before a test looks at the result.
    void ClickKey(int id) {
        Click(*bar_->Button(id), Centre(*bar_->Button(id)));
        bar_->IdleAction(0);
    }

    TWindow parent_{nullptr};
    TMacroBar* bar_ = nullptr;
    std::vector<std::string> ran_;
};

TEST(MacroBarLayout, KeyButtonsOfA640PixelBar) {
    // With a set button 40 wide, the first key starts at 60 and the next ones follow in steps of
    // 58, which is 48 of button and 10 of gap. The last key ends at 582 + 48 = 630, leaving 10 at
    // the right edge.
    const int expected[] = {60, 118, 176, 234, 292, 350, 408, 466, 524, 582};
    for (int i = 0; i < 10; ++i) {
        TMacroButtonPlace p = MacroKeyButtonPlace(640, 40, i);
        EXPECT_EQ(p.x, expected[i]);
        EXPECT_EQ(p.width, 48);
    }
}

TEST_F(MacroBarTest, ShowsTheLabelsOfTheSetAndLaysOutItsButtons) {
    EXPECT_EQ(Labels(), (std::vector<std::string>{"A", "L1.0", "L2.0", "L3.0", "L4.0", "L5.0",
                                                  "L6.0", "L7.0", "L8.0", "L9.0", "L0.0"}));
    // The expected places are computed from the real client width and set button width, not from
    // the 642 passed to MoveWindow.
    const int width = bar_->GetClientRect().Width();
    ASSERT_GT(bar_->SetWidth(), 0);
    QRect set = bar_->Button(TMacroBar::kSetButton)->HostWidget()->geometry();
    EXPECT_EQ(set, QRect(10, 3, bar_->SetWidth(), 23));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        TMacroButtonPlace p = MacroKeyButtonPlace(width, bar_->SetWidth(), i);
        QRect g = bar_->Button(TMacroBar::kFirstKey + i)->HostWidget()->geometry();
        EXPECT_EQ(g, QRect(p.x, 3, p.width, 23));
    }
    // Labels follow the table when it changes.
    SetCell(3, 0, "new", "Fresh");
    bar_->UpdateLabels();
    // Button 103 belongs to key 3, since the ids count up from key 1 at 101.
    EXPECT_EQ(bar_->Button(103)->GetCaption(), "Fresh");
}

TEST_F(MacroBarTest, TheSetButtonCyclesThroughTheFourSets) {
    // The bar starts on set 0, "A", so the first click gives "AS" and the fourth comes back to
    // "A".
    const char* names[] = {"AS", "AC", "ASC", "A"};
    for (const char* name : names) {
        ClickKey(TMacroBar::kSetButton);
        EXPECT_EQ(bar_->Button(TMacroBar::kSetButton)->GetCaption(), name);
    }
    EXPECT_EQ(bar_->CurrentSet(), 0);
    EXPECT_TRUE(ran_.empty());
    ClickKey(TMacroBar::kSetButton);
    ClickKey(TMacroBar::kSetButton);
    // Two more clicks from set 0 lead to set 2, hence "L5.2".
    EXPECT_EQ(bar_->Button(105)->GetCaption(), "L5.2");
}

TEST_F(MacroBarTest, AClickRunsTheKeysTextOnceFromIdle) {
    Click(*bar_->Button(101), Centre(*bar_->Button(101)));
    EXPECT_TRUE(ran_.empty()); // not before idle processing
    bar_->IdleAction(0);
    // The second idle call must find nothing pending; otherwise the text would be recorded twice.
    bar_->IdleAction(1);
    EXPECT_EQ(ran_, std::vector<std::string>{"text1.0"});
    // Key 0 with the Alt+Ctrl set.
    ClickKey(TMacroBar::kSetButton);
    ClickKey(TMacroBar::kSetButton);
    ClickKey(TMacroBar::kLastKey);
    EXPECT_EQ(ran_.back(), "text0.2");
    EXPECT_EQ(ran_.size(), 2u);
}

TEST_F(MacroBarTest, ReleasingOutsideTheButtonRunsNothing) {
    TMacroButton& b = *bar_->Button(104);
    // The messages are sent by hand because press and release need different positions, which
    // Click with its single point cannot give.
    b.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(b.Pressed());
    // The x of -20 is narrowed to 16 bits, 0xFFEC, so that the low word of the parameter carries a
    // negative coordinate and does not spill into y.
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint16_t(int16_t(-20)), 5));
    bar_->IdleAction(0);
    EXPECT_FALSE(b.Pressed());
    EXPECT_TRUE(ran_.empty());
}

TEST_F(MacroBarTest, LoadingAMacroFileRelabels) {
    SetCell(2, 0, "", "Before");
    LoadMacroFile("/nonexistent/zv-macro-test.mac"); // empties the table and notifies
    // Without the notification the button would still show "L2.0", the label from SetUp.
    EXPECT_EQ(bar_->Button(102)->GetCaption(), "");
}

} // namespace
