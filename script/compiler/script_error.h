// A compile error: raised anywhere in the compiler, caught only at the exported entries.
#pragma once
#include <string>

namespace zvscript {

struct TScriptError {
    int number;
};

// Deepest nesting accepted of open blocks (each ELSEIF and CASE counting as one more
// level), of expression trees (through named constants too) and of record types: the
// final pass and the destructors walk these recursively, so deeper is error 101 rather
// than an overflow of the caller's stack.
inline constexpr int kMaxNesting = 2000;
// Most nodes of one expression, counting each use of a constant's tree again: its code
// and checks cost this much per use.
inline constexpr int kMaxExpressionNodes = 20000;

// Message text of a compile error number 1-101 ("" for another number).
const char* ErrorMessageText(int number);

} // namespace zvscript
