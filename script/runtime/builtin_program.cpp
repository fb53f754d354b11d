// The program and event built-ins the runtime carries out itself: DELAY and PAUSE, and
// enabling, disabling and clearing WHEN events by name.
#include <algorithm>
#include <cmath>

#include "platform/sys/host_files.h"
#include "script/runtime/builtins.h"
#include "script/runtime/script_executor.h"

namespace {

enum : uint16_t {
    kDelay = 15,
    kPause = 119,
    kWhenClear = 151,
    kWhenDisable = 152,
    kWhenEnable = 153,
};

bool NameMatches(const TWhenEvent& e, std::string_view name) {
    return name.empty() || hostfs::EqualsIgnoringCase(e.name, name);
}

} // namespace

bool ProgramBuiltin(TScriptExecutor& x, uint16_t number) {
    switch (number) {
    case kDelay:
    case kPause: {
        // A negative or impossible time waits no time; a long one at most a day.
        const double ms = std::floor(double(x.PopReal()) * 1000.0);
        x.StartDelay(uint32_t(std::clamp(std::isnan(ms) ? 0.0 : ms, 0.0, 86400000.0)));
        return true;
    }
    case kWhenClear:
        x.ClearWhenEvents(x.PopString().Text());
        return true;
    case kWhenDisable:
    case kWhenEnable:
        x.EnableWhenEvents(x.PopString().Text(), number == kWhenEnable);
        return true;
    default:
        return false;
    }
}

void TScriptExecutor::EnableWhenEvents(std::string_view name, bool on) {
    for (auto& e : events_)
        if (NameMatches(*e, name))
            e->enabled = on ? 1 : 0;
}

void TScriptExecutor::ClearWhenEvents(std::string_view name) {
    const auto running = [this](const TWhenEvent* e) {
        return std::find(fired_.begin(), fired_.end(), e) != fired_.end();
    };
    // Those cleared earlier whose handlers have ended by now go for good.
    std::erase_if(retired_,
                  [&](const std::unique_ptr<TWhenEvent>& e) { return !running(e.get()); });
    const auto remove = [&](size_t i) {
        if (running(events_[i].get()))
            retired_.push_back(std::move(events_[i]));
        events_.erase(events_.begin() + long(i));
    };
    if (name.empty()) {
        for (size_t i = events_.size(); i-- > 0;)
            remove(i);
        return;
    }
    for (size_t i = 0; i < events_.size(); ++i)
        if (NameMatches(*events_[i], name)) {
            remove(i);
            return;
        }
}
