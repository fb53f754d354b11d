/*
 * Carries the command and reply exchange with a modem over a port that has to be polled. Commands
 * are expanded from caret notation into queued bytes, and PollTicks does the waiting, running the
 * port until a condition holds or the time is up. The probe and the reply collector are both built
 * on it.
 */
#include "ports/modem_probe.h"

#include <algorithm>

#include "app/tick_timer.h"
#include "ports/abstract_port.h"

void SendCaretString(TAbstractPort& port, std::string_view text, TCaretPause pause) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A caret at the very end has nothing to combine with and is sent as it stands.
        if (c != '^' || i + 1 >= text.size()) {
            port.PutByte(uint8_t(c));
            continue;
        }
        const char n = text[i + 1];
        if (n == '^') {
            port.PutByte('^');
            ++i;
        } else if (n == '~') {
            if (pause)
                pause(kCaretPauseMs);
            ++i;
        } else if ((n >= 'a' && n <= 'z') || (n >= '@' && n <= '_')) {
            // "^M" and "^m" both give 77 - 64 = 13, a carriage return.
            const char upper = (n >= 'a' && n <= 'z') ? char(n - 'a' + 'A') : n;
            port.PutByte(uint8_t(upper - 64));
            ++i;
        } else {
            // The caret goes as it is; the next character is taken on its own.
            port.PutByte('^');
        }
    }
}

bool PollTicks(TAbstractPort& port, int32_t ticks, const std::function<bool()>& done) {
    TTickTimer timer(ticks);
    for (;;) {
        // Polls before testing, so even a wait of zero ticks serves the port once. Without a done
        // function the full time passes and the result is false.
        port.Poll();
        if (done && done())
            return true;
        if (timer.Expired())
            return false;
    }
}

bool ProbeModem(TAbstractPort& port) {
    SendCaretString(port, "AT^M", nullptr);
    PollTicks(port, kProbeTicks, [&] { return port.OutCount() == 0; });
    // Any received byte counts, an echo of the command included.
    return PollTicks(port, kProbeTicks, [&] { return port.InCount() > 0; });
}

void CollectModemReplies(TAbstractPort& port, const std::function<void(const std::string&)>& add,
                         int32_t limitTicks) {
    TTickTimer limit(limitTicks);
    std::string line;
    auto flush = [&] {
        if (!line.empty())
            add(line);
        line.clear();
    };
    PollTicks(port, kReplyFirstTicks, nullptr);
    for (;;) {
        uint8_t b;
        while (!limit.Expired() && port.GetByte(&b)) {
            if (b == '\r')
                flush();
            else if (b != '\n' && line.size() < kReplyLineLength)
                line.push_back(char(b));
        }
        if (limit.Expired())
            break;
        // The quiet wait never runs past the overall limit: with 5 ticks left it waits 5, not 18.
        const int32_t quiet = std::min(kReplyQuietTicks, limit.RemainingTicks());
        if (!PollTicks(port, quiet, [&] { return port.ByteReady(); }))
            break;
    }
    // Passes on a last line that came without a carriage return.
    flush();
}
