#include "platform/sys/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include "tests/support/manual_clock.h"

TEST(Clock, ManualClockIsUsedWhileInstalled) {
    TClockSource* host = &Clock();
    {
        TManualClock manual(kDayTicks - 2, 0xFFFFFFF0u);
        EXPECT_EQ(&Clock(), &manual);
        EXPECT_EQ(ReadDayTicks(), kDayTicks - 2);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        manual.AdvanceTicks(5); // past midnight
        manual.AdvanceMs(0x20); // past 2^32
        EXPECT_EQ(ReadDayTicks(), 3u);
        EXPECT_EQ(GetTickCount(), 0x10u);
    }
    EXPECT_EQ(&Clock(), host);
}

TEST(Clock, SetClockSourceNullRestoresHost) {
    TClockSource* host = &Clock();
    TManualClock manual(7);
    SetClockSource(nullptr);
    EXPECT_EQ(&Clock(), host);
    SetClockSource(&manual);
    EXPECT_EQ(ReadDayTicks(), 7u);
}

TEST(Clock, HostDayTicksFollowLocalTimeOfDay) {
    uint32_t first = ReadDayTicks();
    ASSERT_LT(first, kDayTicks);

    // Compare with the local time of day read now, allowing for a slow machine and for
    // a test run that crosses midnight.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    uint64_t ms = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000ull;
    uint32_t expected = uint32_t(ms * kDayTicks / 86400000);
    int64_t diff = int64_t(expected) - int64_t(first);
    if (diff > int64_t(kDayTicks) / 2)
        diff -= kDayTicks;
    if (diff < -int64_t(kDayTicks) / 2)
        diff += kDayTicks;
    EXPECT_LE(std::abs(diff), 18 * 60) << "day ticks " << first << ", local time " << expected;
}

TEST(Clock, HostClocksMoveOn) {
    uint32_t t0 = ReadDayTicks();
    uint32_t ms0 = GetTickCount();
    // Busy-wait on the clock itself (no sleeping) until the tick count changes.
    uint32_t t1 = t0;
    for (int i = 0; i < 100000000 && t1 == t0; ++i)
        t1 = ReadDayTicks();
    ASSERT_NE(t1, t0);
    EXPECT_LT(t1, kDayTicks);
    EXPECT_EQ((t1 + kDayTicks - t0) % kDayTicks, 1u);
    uint32_t elapsed = GetTickCount() - ms0;
    EXPECT_LE(elapsed, 1000u); // one tick is 55 ms: milliseconds, not a finer unit
}
