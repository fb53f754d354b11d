// Relaying a test's ptys between the program and a peer process.
#pragma once

#include <string>
#include <unistd.h>

// Moves what from has to to, both non-blocking, without waiting for room: what to cannot
// take yet waits in pending for the next call. The program reads its end of the line only
// between relays, so waiting for room here would stop both sides; dropping it would lose
// bytes the protocols then have to recover.
inline void MoveWaiting(int from, int to, std::string& pending) {
    char buf[4096];
    for (;;) {
        while (!pending.empty()) {
            const ssize_t w = write(to, pending.data(), pending.size());
            if (w <= 0)
                return;
            pending.erase(0, size_t(w));
        }
        const ssize_t n = read(from, buf, sizeof buf);
        if (n <= 0)
            return;
        pending.assign(buf, size_t(n));
    }
}
