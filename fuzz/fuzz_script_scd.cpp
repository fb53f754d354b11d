// The debugger's reader of debug files: whatever the text, every line record names a read
// source and a line inside its breakpoint set, and marking and stepping stay inside them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "script/runtime/script_debugger.h"

namespace {

class TFuzzDebugger : public TScriptDebugger {
public:
    void VariableChanged(int32_t) override {}
    void ShowLocation(int16_t source, int16_t line) override {
        FuzzCheck(source >= 0 && size_t(source) < Sources().size());
        FuzzCheck(line >= 0 && line < Sources()[size_t(source)].lineCount);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzDebugger d;
    d.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto& sources = d.Sources();
    for (const auto& s : sources)
        FuzzCheck(s.lineCount >= 0 && s.breakpoints.size() == size_t(s.lineCount));
    for (const auto& f : d.Functions())
        for (const auto& l : f.lines) {
            FuzzCheck(l.source >= 0 && size_t(l.source) < sources.size());
            FuzzCheck(l.line >= 0 && l.line < sources[size_t(l.source)].lineCount);
        }
    for (size_t i = 0; i < size && i < 64; ++i)
        d.ToggleBreakpoint(int16_t(data[i] % 4 - 1), int16_t(data[i] * 7 - 20));
    // Routine entries and statements at every recorded address, without a script.
    for (const auto& f : d.Functions()) {
        d.EnterFunction(f.codeAddress, 0);
        for (const auto& l : f.lines) {
            d.SetStep();
            d.CheckBreakpoint(l.codeAddress);
            d.Resume();
            d.CheckBreakpoint(l.codeAddress);
        }
        for (const auto& v : f.variables)
            FuzzCheck(d.WatchText(v, d.WatchStorage(v)).empty());
    }
    for (size_t i = 0; i < d.Functions().size() + 2; ++i)
        d.LeaveFunction(0);
    FuzzCheck(d.CallDepth() == 0);
    return 0;
}
