// Arbitrary bytes to the control-sequence tokeniser alone: its bounds always hold and every
// token is one it can give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_check.h"

#include "terminal/control_sequence_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using T = TControlSequenceTokenizer;
    T t;
    for (size_t i = 0; i < size; ++i) {
        T::TToken k = t.Feed(data[i]);
        int16_t s = t.State();
        FuzzCheck(s == T::kGround || s == T::kEscape || s == T::kControl || s == T::kString ||
                  s == T::kStringEscape);
        FuzzCheck(t.ParamCount() >= 0 && t.ParamCount() <= T::kMaxParams);
        FuzzCheck(t.Text().size() <= size_t(T::kMaxText));
        for (int16_t p : t.Params())
            FuzzCheck(p >= 0 && p <= T::kMaxParamValue);
        if (k.kind == T::TKind::Control)
            FuzzCheck(k.byte < 0x20 && k.byte != 0x1B);
        if (k.kind == T::TKind::Escape || k.kind == T::TKind::ControlSequence)
            FuzzCheck(k.byte >= '0' && k.byte <= 'z' && s == T::kGround);
        if (k.kind == T::TKind::ControlSequence)
            FuzzCheck(t.Text().front() == '[' && t.ParamCount() >= 1);
    }
    return 0;
}
