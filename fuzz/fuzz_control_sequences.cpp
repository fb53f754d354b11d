// Arbitrary bytes to the control-sequence tokeniser alone: its bounds always hold and every
// token is one it can give. A second tokeniser takes the same bytes as the emulations'
// block path does (FeedSequence inside a sequence, stopping before the bytes of a stop set
// the first byte picks, which are then fed alone) and must give the same tokens with the
// same text and parameters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_check.h"

#include "terminal/control_sequence_tokenizer.h"

namespace {

using T = TControlSequenceTokenizer;

void CheckSame(const T& a, const T& b) {
    FuzzCheck(a.State() == b.State());
    FuzzCheck(a.Text() == b.Text());
    FuzzCheck(a.ParamCount() == b.ParamCount());
    for (int i = 0; i < a.ParamCount(); ++i)
        FuzzCheck(a.Param(i, -1) == b.Param(i, -1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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

    if (size < 1)
        return 0;
    T::TByteSet stop{};
    stop[data[0]] = stop[uint8_t(data[0] * 7 + 1)] = true;
    T a, b;
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    while (p < end) {
        T::TToken kb;
        const uint8_t* from = p;
        if (b.State() == T::kGround || stop[*p]) {
            kb = b.Feed(*p++);
        } else {
            kb = b.FeedSequence(p, end, stop);
            FuzzCheck(p > from || stop[*p]);
            if (p == from)
                continue;
        }
        // The reference takes the same bytes one at a time: only the last may end a token.
        T::TToken ka;
        for (const uint8_t* q = from; q < p; ++q) {
            ka = a.Feed(*q);
            FuzzCheck(ka.kind == T::TKind::None || q + 1 == p);
        }
        FuzzCheck(ka.kind == kb.kind && ka.byte == kb.byte);
        CheckSame(a, b);
    }
    return 0;
}
