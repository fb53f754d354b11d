// A compile error: raised anywhere in the compiler, caught only at the exported entries.
#pragma once
#include <string>

namespace zvscript {

struct TScriptError {
    int number;
};

// Message text of a compile error number 1-101 ("" for another number).
const char* ErrorMessageText(int number);

} // namespace zvscript
