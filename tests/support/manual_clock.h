// A clock that moves only when the test moves it; installed for the life of the object.
#pragma once
#include "platform/sys/clock.h"

class TManualClock : public TClockSource {
public:
    explicit TManualClock(uint32_t dayTicks = 0, uint32_t ms = 0) : ticks_(dayTicks), ms_(ms) {
        SetClockSource(this);
    }
    ~TManualClock() override { SetClockSource(nullptr); }
    uint32_t Milliseconds() override { return ms_; }
    uint32_t DayTicks() override { return ticks_; }
    void SetTicks(uint32_t t) { ticks_ = t % kDayTicks; }
    // Moves the day ticks on, wrapping at midnight.
    void AdvanceTicks(uint32_t n) { ticks_ = uint32_t((uint64_t(ticks_) + n) % kDayTicks); }
    void AdvanceMs(uint32_t n) { ms_ += n; }

private:
    uint32_t ticks_;
    uint32_t ms_;
};
