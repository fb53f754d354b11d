// The numeric, time and version built-ins. Reals are single precision on the stack and
// computed in double.
#include <cmath>
#include <cstdlib>

#include "app/activity_log.h"
#include "app/tick_timer.h"
#include "app/utility.h"
#include "script/runtime/builtins.h"
#include "script/runtime/number_text.h"
#include "script/runtime/script_executor.h"

namespace {

float Draw(TScriptExecutor& x) {
    const float v = float(x.Rand()) / 32768.0f;
    x.SetLastRandom(v);
    return v;
}

} // namespace

bool NumericBuiltin(TScriptExecutor& x, uint16_t number) {
    switch (number) {
    case 0: { // ABS (long), wrapping at the int32 minimum
        const int32_t v = x.PopValue();
        x.PushInteger(v < 0 ? int32_t(0u - uint32_t(v)) : v);
        return true;
    }
    case 1:
        x.PushReal(std::fabs(x.PopReal()));
        return true;
    case 3:
        x.PushReal(float(std::atan(double(x.PopReal()))));
        return true;
    case 12:
        x.PushReal(float(std::cos(double(x.PopReal()))));
        return true;
    case 21:
        x.PushReal(float(std::exp(double(x.PopReal()))));
        return true;
    case 62:
        x.PushReal(float(std::sin(double(x.PopReal()))));
        return true;
    case 73:
        x.PushReal(float(std::tan(double(x.PopReal()))));
        return true;
    case 16:
        x.PushNewString("6.22");
        return true; // DOSVERSION
    case 145:
        x.PushNewString("3.10");
        return true; // WINVERSION
    case 78:
        x.PushNewString("1.01");
        return true; // VERSION
    case 17: {       // ENVIRON
        const char* v = std::getenv(x.PopString().Text().c_str());
        x.PushNewString(v ? v : "");
        return true;
    }
    case 24: // FIX
        x.PushInteger(SaturateToInt32(std::trunc(double(x.PopReal()))));
        return true;
    case 32: // INT
        x.PushInteger(SaturateToInt32(std::floor(double(x.PopReal()))));
        return true;
    case 41: { // LOG
        const float v = x.PopReal();
        if (v <= 0.0f)
            x.RaiseScriptError(kErrMath);
        x.PushReal(float(std::log(double(v))));
        return true;
    }
    case 66: { // SQR
        const float v = x.PopReal();
        if (v < 0.0f)
            x.RaiseScriptError(kErrMath);
        x.PushReal(float(std::sqrt(double(v))));
        return true;
    }
    case 54:
        x.PushReal(Draw(x));
        return true; // RND
    case 55: {       // RND (x)
        const float v = x.PopReal();
        if (v == 0.0f) {
            x.PushReal(x.LastRandom());
            return true;
        }
        if (v < 0.0f)
            x.SeedRandom(uint32_t(SaturateToInt32(-double(v) * 65535.0)));
        x.PushReal(Draw(x));
        return true;
    }
    case 59: { // SGN (long)
        const int32_t v = x.PopValue();
        x.PushInteger(v < 0 ? -1 : v > 0 ? 1 : 0);
        return true;
    }
    case 60: { // SGN (real)
        const float v = x.PopReal();
        x.PushReal(v < 0.0f ? -1.0f : v > 0.0f ? 1.0f : 0.0f);
        return true;
    }
    case 74:
        x.PushReal(float(double(ReadBiosTicks()) / 18.20648));
        return true; // TIMER
    case 99:
        x.PushNewString(FormatCurrentDate(DatePicture(0)));
        return true; // DATE
    case 137:
        x.PushNewString(FormatCurrentTime(TimePicture(1)));
        return true; // TIME
    default:
        return false;
    }
}
