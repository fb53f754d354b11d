/*
 * Checks the conversion between timer ticks and seconds, then a countdown timer driven by a manual
 * clock, so that no test waits in real time. The conversion tables fix the rounding and the
 * behaviour at the 32-bit limits. The timer cases then start a timer at a chosen tick, move the
 * clock on, and compare expiry, elapsed and remaining time, also across midnight, where the tick
 * count starts again from zero.
 */
#include "app/tick_timer.h"

#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kDay = int32_t(kDayTicks);
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(TickConversions, Table) {
    // Ticks become seconds by (ticks * 92 + 828) / 1675, which rounds near the half: 9 ticks give
    // 1656 / 1675 = 0, 10 give 1748 / 1675 = 1. A negative count truncates towards zero, so -18
    // gives 0.
    struct Case {
        int32_t ticks, seconds;
    } toSeconds[] = {{18, 1}, {9, 0}, {10, 1}, {0, 0}, {1573040, 86400}, {-18, 0}};
    for (const Case& c : toSeconds)
        EXPECT_EQ(TicksToSeconds(c.ticks), c.seconds) << c.ticks;

    // The way back is seconds * 1675 / 92, cut and not rounded: 10 s give 16750 / 92 = 182.
    Case toTicks[] = {{18, 1}, {182, 10}, {1092, 60}, {0, 0}, {-18, -1}, {1573043, 86400}};
    for (const Case& c : toTicks)
        EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks) << c.seconds;
}

TEST(TickConversions, NoOverflowAtTheLimits) {
    EXPECT_EQ(TicksToSeconds(kMax), int32_t((int64_t(kMax) * 92 + 828) / 1675));
    EXPECT_EQ(TicksToSeconds(kMin), int32_t((int64_t(kMin) * 92 + 828) / 1675));
    // Seconds whose product would not fit 32 bits saturate (far beyond a day) instead of
    // wrapping.
    const int32_t top = SecondsToTicks(kMax / 1675);
    // kMax / 1675 is 1282079, the largest number of seconds whose product fits 32 bits; it gives
    // 23342199 ticks. One second more must give the same result.
    EXPECT_EQ(top, int32_t(int64_t(kMax / 1675) * 1675 / 92));
    EXPECT_EQ(SecondsToTicks(kMax), top);
    EXPECT_EQ(SecondsToTicks(kMax / 1675 + 1), top);
    EXPECT_EQ(SecondsToTicks(kMin), -top);
    EXPECT_GT(top, kDay);
}

TEST(TickTimer, Cases) {
    enum Op { Start, Set, StartSeconds };
    // Expiry needs more ticks than the duration: 200 of 200 is not expired, 201 is. Start and Set
    // differ for negative values: Start(-5) is over at once, Set(-5) runs a whole day.
    struct Case {
        const char* name;
        uint32_t startAt;
        Op op;
        int32_t duration;
        uint32_t advance; // ticks after the start, wrapping at midnight
        bool expired;
        int32_t elapsed;
        int32_t remaining;
    } cases[] = {
        {"before midnight, read after it", kDayTicks - 100, Start, 200, 150, false, 150, 50},
        {"past its end after midnight", kDayTicks - 100, Start, 200, 201, true, 201, 0},
        {"exactly at its end", kDayTicks - 100, Start, 200, 200, false, 200, 0},
        {"Set(-5) is one day", 1000, Set, -5, 1, false, 1, kDay - 1},
        {"Start(-5) is expired at once", 1000, Start, -5, 0, true, 0, 0},
        {"Start above a day is one day", 1000, Start, kDay + 5000, 0, false, 0, kDay},
        {"Set above a day is one day", 1000, Set, kMax, 0, false, 0, kDay},
        {"zero, tick unchanged", 500, Start, 0, 0, false, 0, 0},
        {"zero, tick moved on", 500, Start, 0, 1, true, 1, 0},
        {"the most negative duration", 500, Start, kMin, 3, true, 3, 0},
        {"seconds", 10, StartSeconds, 10, 181, false, 181, 1},
        {"seconds, expired", 10, StartSeconds, 10, 183, true, 183, 0},
        {"seconds above a day", 10, StartSeconds, kMax, 5, false, 5, kDay - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be in place before the timer starts, since the start tick is read from
        // it.
        TManualClock clock(c.startAt);
        TTickTimer t;
        switch (c.op) {
        case Start:
            t.Start(c.duration);
            break;
        case Set:
            t.Set(c.duration);
            break;
        case StartSeconds:
            t.StartSeconds(c.duration);
            break;
        }
        clock.AdvanceTicks(c.advance);
        EXPECT_EQ(t.Expired(), c.expired);
        EXPECT_EQ(t.ElapsedTicks(), c.elapsed);
        EXPECT_EQ(t.RemainingTicks(), c.remaining);
        EXPECT_EQ(t.ElapsedSeconds(), TicksToSeconds(c.elapsed));
        EXPECT_EQ(t.RemainingSeconds(), TicksToSeconds(c.remaining));
    }
}

TEST(TickTimer, ConstructorStartsLikeSet) {
    TManualClock clock(kDayTicks - 10);
    TTickTimer t(20);
    clock.AdvanceTicks(15); // 5 ticks after midnight
    EXPECT_FALSE(t.Expired());
    EXPECT_EQ(t.RemainingTicks(), 5);
    // This timer starts at tick 5, after the wrap, and no tick passes before it is read.
    TTickTimer day(-1);
    EXPECT_EQ(day.RemainingTicks(), kDay);
    EXPECT_EQ(ReadBiosTicks(), 5u);
}

} // namespace
