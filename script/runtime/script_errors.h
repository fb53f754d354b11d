// The text shown when a script stops with an error.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The check's own text when there is one; else string 600 + code for the known codes 1 to
// 14 (loaded through loadString), else "Script error n".
std::string ScriptErrorMessage(int32_t code, const std::string& detail,
                               const std::function<std::string(int)>& loadString);
