// RIPscrip host commands: the text a field, button or query sends, expanded before it goes
// out (group values, text variables, values the user defined, pick lists, control
// characters), and the user's own text variables kept in zvwin.ini.
#pragma once
#include <string>
#include <string_view>

#include "rip/rip_mouse_fields.h"

namespace rip {

// One block of a command: a tag (0-35, -1 when none) that stores its text as a group
// value, or a group list whose groups must have values.
struct THostCommandBlock {
    int tag = -1;
    std::string groups;
    std::string text;
};
std::vector<THostCommandBlock> SplitHostCommand(std::string_view text);

// Expands the text and sends the result; false (nothing sent) when a group check failed.
// place: 0 graphics area, 1 text window.
bool SendHostCommand(TRipMouseFields& fields, TRipButton* button, std::string_view text,
                     int place, TRipSendCause cause);
// 1 on success, 0 when the user must first choose in a group.
bool ExpandHostCommand(TRipMouseFields& fields, TRipButton* button, std::string_view text,
                       int place, std::string& output, int depth, TRipSendCause cause);
// Display texts: only the variables that yield text are replaced.
std::string ExpandTextVariables(TRipMouseFields& fields, std::string_view text);
// True when the group has a value or may be empty; otherwise says why.
bool CheckButtonGroup(TRipMouseFields& fields, int group);

// A pick list "((" [*] [question "::"] label[@value], ... "))".
struct TRipPickList {
    bool noCancel = false;
    std::string question; // empty: string 705
    std::vector<std::string> labels, values;
    size_t end = 0;       // just after "))"
    bool closed = false;  // false: "))" never came
};
TRipPickList ParsePickList(std::string_view text, size_t at);
// Runs the pick list at "((" and appends the chosen value; the position after its "))".
size_t ShowPickList(TRipMouseFields& fields, std::string_view text, size_t at,
                    std::string& output);

// Level-1 "D": asks for a value and stores it for the current connection.
void RunRipDefineCommand(TRipMouseFields& fields, int flags, std::string_view text);
// The parts of a "D" text; false when it defines nothing.
struct TRipDefineRequest {
    std::string name, question, answer;
    int width = 60;
};
bool ParseRipDefine(std::string_view text, TRipDefineRequest& request);

// The user's variables: section "RipTextVariables" of zvwin.ini, and beside each value the
// connection it was typed for.
inline constexpr size_t kRipValueLength = 60;
bool IsRipVariableName(std::string_view name);
std::string RipVariableFile();
// The stored value ("" when none) and the connection it was typed for.
std::string ReadRipVariable(const std::string& name, std::string* connection);
bool WriteRipVariable(const std::string& name, const std::string& value,
                      const std::string& connection);

} // namespace rip
