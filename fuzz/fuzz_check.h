// A fuzz target's assertion: a broken invariant stops the run as a crash.
#pragma once
#include <cstdlib>

inline void FuzzCheck(bool ok) {
    if (!ok)
        std::abort();
}
