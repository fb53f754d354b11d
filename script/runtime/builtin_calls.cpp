// Opcode 1: built-in calls. The string and numeric families and the few the dispatcher
// does itself run here; everything else belongs to the host.
#include "script/runtime/builtins.h"
#include "script/runtime/script_executor.h"

using namespace scriptimage;

namespace {

enum : uint16_t {
    kBeep = 4,
    kCarrier = 5,
    kChain = 6,
    kError = 19,
    kStop = 67,
    kAddLfToCr = 83,
    kDoorway = 102,
    kDuplex = 104,
    kHostEcho = 109,
    kScrollbackRecord = 128,
    kStripHiBit = 135,
    kSystem = 136,
    kTimeout = 138,
};

bool IsSwitch(uint16_t n) {
    return n == kAddLfToCr || n == kDoorway || n == kDuplex || n == kHostEcho ||
           n == kScrollbackRecord || n == kStripHiBit || n == kTimeout;
}

} // namespace

void TScriptExecutor::CallBuiltin(uint16_t number) {
    if (number >= uint16_t(kBuiltinCount))
        return;
    if (StringBuiltin(*this, number) || NumericBuiltin(*this, number) ||
        FileBuiltin(*this, number) || ProgramBuiltin(*this, number))
        return;
    switch (number) {
    case kBeep:
        host_.Beep();
        return;
    case kCarrier:
        PushInteger(host_.Carrier() ? -1 : 0);
        return;
    case kChain: {
        // Ends the script as END does; the session then starts the named one.
        TStringRef name = PopString();
        SetChainName(name.Text());
        EndScript();
        return;
    }
    case kError:
        RaiseScriptError(PopValue());
    case kStop:
        RaiseScriptError(kErrStop);
    case kSystem:
        host_.QuitProgram();
        return;
    default:
        break;
    }
    if (IsSwitch(number)) {
        int16_t* setting = host_.Switch(int16_t(number));
        if (!setting)
            NotAvailable(kBuiltins[number].name);
        PushInteger(SetSwitchIfGiven(*setting, PopValue()));
        host_.SwitchChanged(int16_t(number));
        return;
    }
    if (!host_.CallBuiltin(*this, int16_t(number)))
        NotAvailable(kBuiltins[number].name);
}
