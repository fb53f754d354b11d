// The host clock, moved on by hand when a test has seen what it waited for: minute-long
// waits (a peer that never answers, a script's DELAY) pass in a moment.
#pragma once
#include <cstdint>

#include "platform/sys/clock.h"

class TFastForwardClock : public TClockSource {
public:
    TFastForwardClock() : host_(Clock()) { SetClockSource(this); }
    ~TFastForwardClock() override { SetClockSource(nullptr); }
    uint32_t Milliseconds() override { return host_.Milliseconds() + ms_; }
    uint32_t DayTicks() override { return (host_.DayTicks() + ticks_) % kDayTicks; }
    void Skip(uint32_t ms) {
        ms_ += ms;
        ticks_ += uint32_t(uint64_t(ms) * 182 / 10000);
    }

private:
    TClockSource& host_;
    uint32_t ms_ = 0, ticks_ = 0;
};
