// WHEN events: code of the script that runs like an interrupt when a text arrives, the
// line has been quiet, or the clock passes a time of day.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/tick_timer.h"
#include "terminal/string_matcher.h"

class TScriptExecutor;

class TWhenEvent {
public:
    TWhenEvent(TScriptExecutor& executor, std::string name, int32_t handler)
        : name(std::move(name)), executor(executor), handlerAddress(handler) {}
    virtual ~TWhenEvent() = default;
    // Periodic test; fires the event when due.
    virtual void Check() = 0;
    // A received block (never empty).
    virtual void Feed(std::string_view) {}

    bool Idle() const { return savedPc == 0; }

    int16_t enabled = 1;
    int32_t savedPc = 0; // the interrupted program counter while the handler runs
    int16_t savedWaitKind = 0;
    int16_t savedBusy = 0;
    size_t savedCatchDepth = 0; // routine activations when it fired
    std::string name;
    TScriptExecutor& executor;
    int32_t handlerAddress;

protected:
    void Fire();
};

class TWhenEventMatch : public TWhenEvent {
public:
    TWhenEventMatch(TScriptExecutor& e, std::string name, int32_t handler, const std::string& text)
        : TWhenEvent(e, std::move(name), handler), matcher_(text.c_str()) {}
    void Check() override;
    void Feed(std::string_view bytes) override;
    int16_t Pending() const { return pending_; }

private:
    TStringMatcher matcher_;
    int16_t pending_ = 0;
};

class TWhenEventQuiet : public TWhenEvent {
public:
    TWhenEventQuiet(TScriptExecutor& e, std::string name, int32_t handler, int32_t seconds);
    void Check() override;
    void Feed(std::string_view) override;

private:
    int32_t seconds_;
    TTickTimer timer_;
    int16_t fired_ = 0;
};

class TWhenEventTime : public TWhenEvent {
public:
    TWhenEventTime(TScriptExecutor& e, std::string name, int32_t handler, const std::string& text);
    void Check() override;
    int32_t Target() const { return target_; }

    // Seconds since midnight of a time text ("5:30p", "12:15a", "17:30:10").
    static int32_t ParseTime(const std::string& text);
    // Seconds since midnight now, from the day tick count.
    static int32_t TimeOfDayNow();

private:
    int32_t target_;
    int32_t lastCheck_ = 0;
    int16_t firedToday_ = 0;
};
