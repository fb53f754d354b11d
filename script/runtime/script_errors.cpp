/*
 * Picks an error's text: the detail, else string 600 + code for codes 1 to 14 (601 to 614), else
 * the number.
 */
#include "script/runtime/script_errors.h"

std::string ScriptErrorMessage(int32_t code, const std::string& detail,
                               const std::function<std::string(int)>& loadString) {
    if (!detail.empty())
        return detail;
    if (code >= 1 && code <= 14 && loadString) {
        std::string text = loadString(600 + code);
        if (!text.empty())
            return text;
    }
    return "Script error " + std::to_string(code);
}
