// A window's own scroll bars: range and position as the window sets them, and the user's
// actions reported to the parent as WM_HSCROLL / WM_VSCROLL with SB_ codes.
#include <QAbstractSlider>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/window_scroll_bar.h"
#include "tests/support/ui_test_support.h"

namespace {

struct TScrollMsg {
    UINT msg;
    int code;
    int thumb;
    // Lets a whole list of messages be compared in one EXPECT_EQ, as the dragging test does.
    bool operator==(const TScrollMsg&) const = default;
};

// gtest calls this when a comparison fails, so a mismatch names the message instead of dumping raw
// bytes.
std::ostream& operator<<(std::ostream& o, const TScrollMsg& m) {
    return o << (m.msg == WM_VSCROLL   ? "WM_VSCROLL"
                 : m.msg == WM_HSCROLL ? "WM_HSCROLL"
                                       : "?")
             << " code " << m.code << " thumb " << m.thumb;
}

// Records the scroll messages, reading them as the terminal's windows do; when follow is
// set it moves the bar as a scrolling window would.
class TParent : public TWindow {
public:
    TParent() : TWindow(nullptr) { Attr.W = 300, Attr.H = 300; }
    std::vector<TScrollMsg> got;
    // While this is null the parent records the messages and leaves the bar alone. It does not own
    // the bar it points to.
    TWindowScrollBar* follow = nullptr;
    LRESULT WindowProc(TMessage& m) override {
        if (m.msg == WM_VSCROLL || m.msg == WM_HSCROLL) {
            // The thumb position is read as a signed 16-bit value, so -40, which is 65496 in the
            // low word, becomes -40 again. Without the cast negative positions would come out as
            // large positive ones.
            const int thumb = int16_t(LOWORD(m.lParam));
            got.push_back({m.msg, int(m.wParam), thumb});
            if (follow)
                MoveBar(int(m.wParam), thumb);
            // Handled here and not passed on, so the base class has no part in scroll messages.
            return 0;
        }
        return TWindow::WindowProc(m);
    }
    // Works out the new position from the code and leaves the limits to SetPosition: at 100 in a
    // range of 0 to 100 a line down asks for 101 and the bar stays at 100.
    void MoveBar(int code, int thumb) {
        int p = follow->GetPosition();
        switch (code) {
        case SB_LINEUP:
            p -= 1;
            break;
        case SB_LINEDOWN:
            p += 1;
            break;
        case SB_PAGEUP:
            p -= 10;
            break;
        case SB_PAGEDOWN:
            p += 10;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            p = thumb;
            break;
        case SB_TOP:
            p = 0;
            break;
        case SB_BOTTOM:
            // Lies above the range used with the steps below, so the clamp in SetPosition turns it
            // into the maximum, 100 for a range of 0 to 100.
            p = 1000;
            break;
        default:
            break;
        }
        follow->SetPosition(p);
    }
};

QScrollBar* Host(TWindowScrollBar& bar) {
    // Gives null when there is no host widget or it is not a QScrollBar, which the first test
    // checks before it uses the result.
    return qobject_cast<QScrollBar*>(bar.HostWidget());
}

TEST(WindowScrollBar, RangeAndPositionClampBeforeAndAfterCreation) {
    TParent parent;
    auto* bar = new TWindowScrollBar(&parent, true);
    EXPECT_TRUE(bar->IsVertical());
    bar->SetRange(0, 100);
    // Set before the window is created: 150 must already read back as 100, and the host widget
    // must start from the same values after Create.
    bar->SetPosition(150);
    EXPECT_EQ(bar->GetPosition(), 100);
    ASSERT_TRUE(parent.Create());
    QScrollBar* host = Host(*bar);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->orientation(), Qt::Vertical);
    EXPECT_EQ(host->minimum(), 0);
    EXPECT_EQ(host->maximum(), 100);
    EXPECT_EQ(host->value(), 100);

    // Each case must come out the same from the bar and from its host widget. In 10, 5, 7 the
    // maximum lies below the minimum and is raised to it, so the range is 10..10 and the position
    // 10.
    struct Case {
        int min, max, pos;
        int wantMin, wantMax, wantPos;
    } cases[] = {
        {0, 50, 20, 0, 50, 20},
        {0, 50, -3, 0, 50, 0},
        {0, 50, 99, 0, 50, 50},
        {10, 5, 7, 10, 10, 10},
        {-20, 20, -15, -20, 20, -15},
        {0, 0, 4, 0, 0, 0},
        {0, 32767, 32767, 0, 32767, 32767},
    };
    for (const Case& c : cases) {
        bar->SetRange(c.min, c.max);
        bar->SetPosition(c.pos);
        // No case expects -1 for either end, so a GetRange that wrote nothing would fail.
        int min = -1, max = -1;
        bar->GetRange(min, max);
        EXPECT_EQ(min, c.wantMin) << c.min << ".." << c.max;
        EXPECT_EQ(max, c.wantMax) << c.min << ".." << c.max;
        EXPECT_EQ(bar->GetPosition(), c.wantPos) << c.min << ".." << c.max << " " << c.pos;
        EXPECT_EQ(host->minimum(), c.wantMin);
        EXPECT_EQ(host->maximum(), c.wantMax);
        EXPECT_EQ(host->value(), c.wantPos);
    }
    // A smaller range pulls the position in.
    bar->SetRange(0, 100);
    bar->SetPosition(90);
    bar->SetRange(0, 40);
    EXPECT_EQ(bar->GetPosition(), 40);
    EXPECT_EQ(host->value(), 40);
    EXPECT_TRUE(parent.got.empty()) << "setting the bar is no user action";
    EXPECT_GT(TWindowScrollBar::Thickness(), 0);
    parent.Destroy();
}

TEST(WindowScrollBar, ActionsReachTheParentWithTheirCodes) {
    struct Case {
        QAbstractSlider::SliderAction action;
        int code;
    } cases[] = {
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
        {QAbstractSlider::SliderToMinimum, SB_TOP},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    for (bool vertical : {true, false}) {
        TParent parent;
        auto* bar = new TWindowScrollBar(&parent, vertical);
        bar->SetRange(0, 200);
        bar->SetPosition(50);
        ASSERT_TRUE(parent.Create());
        const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
        for (const Case& c : cases) {
            // Leaves just the messages of the action that follows, so index 0 belongs to it.
            parent.got.clear();
            // Qt by itself would make the new slider position the value, so reading 50 afterwards
            // means the bar has put it back.
            Host(*bar)->triggerAction(c.action);
            // An ASSERT, because got[0] is read next. One action gives exactly one message, with
            // no SB_ENDSCROLL after it.
            ASSERT_EQ(parent.got.size(), 1u) << c.code;
            EXPECT_EQ(parent.got[0].msg, msg);
            EXPECT_EQ(parent.got[0].code, c.code);
            // The parent did not move the bar, so it stays where the window put it.
            EXPECT_EQ(bar->GetPosition(), 50) << c.code;
            EXPECT_EQ(Host(*bar)->value(), 50) << c.code;
        }
        parent.Destroy();
    }
}

TEST(WindowScrollBar, TheBarShowsWhatTheParentSets) {
    TParent parent;
    auto* bar = new TWindowScrollBar(&parent, true);
    parent.follow = bar;
    bar->SetRange(0, 100);
    bar->SetPosition(50);
    ASSERT_TRUE(parent.Create());
    QScrollBar* host = Host(*bar);
    // The steps build on each other from 50: 51, 61, 51, 50, then 1000 cut to 100, 101 cut to 100,
    // 0, and -1 raised to 0.
    struct Step {
        QAbstractSlider::SliderAction action;
        int want;
    } steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 51}, {QAbstractSlider::SliderPageStepAdd, 61},
        {QAbstractSlider::SliderPageStepSub, 51},   {QAbstractSlider::SliderSingleStepSub, 50},
        {QAbstractSlider::SliderToMaximum, 100},    {QAbstractSlider::SliderSingleStepAdd, 100},
        {QAbstractSlider::SliderToMinimum, 0},      {QAbstractSlider::SliderSingleStepSub, 0},
    };
    for (const Step& s : steps) {
        host->triggerAction(s.action);
        EXPECT_EQ(bar->GetPosition(), s.want);
        EXPECT_EQ(host->value(), s.want);
        // Qt keeps the slider position apart from the value, so the thumb could be drawn elsewhere
        // even when the value is right.
        EXPECT_EQ(host->sliderPosition(), s.want);
    }
    parent.Destroy();
}

TEST(WindowScrollBar, DraggingTheThumbTracksAndEndsWithItsPosition) {
    for (bool follow : {false, true}) {
        TParent parent;
        auto* bar = new TWindowScrollBar(&parent, false);
        if (follow)
            parent.follow = bar;
        bar->SetRange(-100, 300);
        bar->SetPosition(10);
        ASSERT_TRUE(parent.Create());
        QScrollBar* host = Host(*bar);
        // Starts a drag as pressing the thumb would; the two moves that follow are then reported
        // as SB_THUMBTRACK.
        host->setSliderDown(true);
        host->setSliderPosition(-40);
        host->setSliderPosition(250);
        // The thumb follows the mouse whether or not the parent scrolls along.
        EXPECT_EQ(host->sliderPosition(), 250);
        // Letting go sends SB_THUMBPOSITION with the last position, 250. From here the bar shows
        // what the window set: 250 if the parent followed, otherwise 10 again.
        host->setSliderDown(false);
        const std::vector<TScrollMsg> want = {
            {WM_HSCROLL, SB_THUMBTRACK, -40},
            {WM_HSCROLL, SB_THUMBTRACK, 250},
            {WM_HSCROLL, SB_THUMBPOSITION, 250},
        };
        EXPECT_EQ(parent.got, want) << "follow " << follow;
        EXPECT_EQ(bar->GetPosition(), follow ? 250 : 10);
        EXPECT_EQ(host->value(), follow ? 250 : 10);
        EXPECT_EQ(host->sliderPosition(), follow ? 250 : 10);
        parent.Destroy();
    }
}

TEST(WindowScrollBar, ClicksOnTheBarAreLineAndPageSteps) {
    TParent parent;
    auto* bar = new TWindowScrollBar(&parent, true);
    bar->SetRange(0, 100);
    // At the minimum the thumb sits at the top, which leaves room below it for the click.
    bar->SetPosition(0);
    ASSERT_TRUE(parent.Create());
    QScrollBar* host = Host(*bar);
    // The click is aimed at a pixel, so the size is fixed first: with a height of 200 it lands at
    // y 197.
    host->setGeometry(0, 0, TWindowScrollBar::Thickness(), 200);
    host->show();
    Settle();
    // Near the bottom end: the arrow (a line) or the trough below the thumb (a page),
    // depending on the style; either way a step down, never up.
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(host->width() / 2, host->height() - 3));
    Settle();
    // At least one message is needed before got[0] is read; later ones are not checked.
    ASSERT_FALSE(parent.got.empty());
    EXPECT_EQ(parent.got[0].msg, UINT(WM_VSCROLL));
    EXPECT_TRUE(parent.got[0].code == SB_LINEDOWN || parent.got[0].code == SB_PAGEDOWN)
        << parent.got[0];
    parent.Destroy();
}

} // namespace
