/*
 * Compiles a test's source to an image, runs an executor in a bounded number of slices, and serves
 * WAITFOR and DELAY for hosts that take WaitBuiltins as their built-in function.
 */
#include "tests/script/runtime_support.h"

#include <gtest/gtest.h>

#include "app/tick_timer.h"
#include "tests/script/compiler_driver.h"

// A compile error is recorded as a failure but does not end the test, which goes on with whatever
// image came back.
std::string CompileScript(const std::string& source) {
    const TCompileResult r = CompileText(source, false);
    EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line << ":\n" << source;
    return r.image;
}

// May return with the script still running, so callers check IsRunning or the error.
void RunToEnd(TScriptExecutor& x, int maxSlices) {
    for (int i = 0; i < maxSlices && x.IsRunning(); ++i)
        x.RunSlice();
}

// WAITFOR and DELAY through the executor's waits, as the session's built-ins will do.
bool WaitBuiltins(TScriptExecutor& x, int16_t n) {
    if (n == kWaitForBuiltin) {
        // The last argument comes off first. Omitted seconds mean a wait of a day.
        const int32_t seconds = x.PopValue();
        const TStringRef pattern = x.PopString();
        x.StartWaitFor(pattern.Text(), seconds == scriptimage::kOmittedArgument
                                           ? int32_t(kDayTicks)
                                           : SecondsToTicks(seconds));
        return true;
    }
    if (n == kDelayBuiltin) {
        // Seconds become whole milliseconds: 0.5 gives 500.
        x.StartDelay(uint32_t(x.PopReal() * 1000));
        return true;
    }
    return false;
}
