/*
 * Fires script handlers on three triggers: received text, silence on the line and a time of day.
 * Feed takes in what arrived, Check decides whether something is due, and Fire hands the event to
 * the executor. Feed itself never fires, so a match waits for the next Check.
 */
#include "script/runtime/when_events.h"

#include <algorithm>

#include "script/runtime/script_executor.h"

void TWhenEvent::Fire() {
    executor.FireWhenEvent(*this);
}

void TWhenEventMatch::Check() {
    if (pending_ > 0) {
        --pending_;
        Fire();
    }
}

void TWhenEventMatch::Feed(std::string_view bytes) {
    // The cap at 32767 keeps the cast from wrapping to a negative count, which Check would take as
    // nothing pending.
    pending_ = int16_t(std::min<int32_t>(INT16_MAX, pending_ + matcher_.CountMatches(bytes)));
}

TWhenEventQuiet::TWhenEventQuiet(TScriptExecutor& e, std::string name, int32_t handler,
                                 int32_t seconds)
    : TWhenEvent(e, std::move(name), handler), seconds_(seconds) {
    timer_.StartSeconds(seconds_);
}

void TWhenEventQuiet::Check() {
    if (timer_.Expired()) {
        // Restarted before firing, so continued silence fires again after another full interval.
        timer_.StartSeconds(seconds_);
        fired_ = 1;
        Fire();
    }
}

void TWhenEventQuiet::Feed(std::string_view) {
    timer_.StartSeconds(seconds_);
}

TWhenEventTime::TWhenEventTime(TScriptExecutor& e, std::string name, int32_t handler,
                               const std::string& text)
    : TWhenEvent(e, std::move(name), handler), target_(ParseTime(text)) {}

int32_t TWhenEventTime::ParseTime(const std::string& text) {
    int32_t fields[3] = {0, 0, 0};
    int field = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (field <= 2 && fields[field] < 100000)
                fields[field] = fields[field] * 10 + (c - '0');
        } else if (c == ':') {
            ++field;
        } else if ((c == 'a' || c == 'A') && field > 0) {
            if (fields[0] == 12)
                fields[0] = 0;
        } else if ((c == 'p' || c == 'P') && field > 0) {
            if (fields[0] < 12)
                fields[0] += 12;
        }
    }
    // "5:30p" becomes 17, 30, 0 and returns 63000; "12:15a" becomes 0, 15, 0 and returns 900.
    return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

int32_t TWhenEventTime::TimeOfDayNow() {
    // Multiplied in 64 bits: the product outgrows 32 bits once the tick count passes 49710.
    return int32_t(uint64_t(ReadBiosTicks()) * 86400 / kDayTicks);
}

void TWhenEventTime::Check() {
    const int32_t now = TimeOfDayNow();
    // A time lower than the last one means midnight has passed, so the event is armed again.
    if (now < lastCheck_)
        firedToday_ = 0;
    lastCheck_ = now;
    if (now >= target_ && !firedToday_) {
        firedToday_ = 1;
        Fire();
    }
}
