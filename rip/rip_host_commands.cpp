/*
 * Expands the command text behind buttons and text variables and sends the result to the host.
 * SendHostCommand has the text split into blocks; a tag block stores its text in a group, and
 * other blocks are checked against their groups and expanded into one output string. Expansion can
 * ask the user for values or show pick lists through the field host, and a failed group check
 * stops it with nothing sent. User variables live in a profile file together with the connection
 * they were typed for, which decides whether a stored value may go out unasked.
 */
#include "rip/rip_host_commands.h"

#include <algorithm>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"

namespace rip {

namespace {

// Both sections use the variable's name as the key, so a value and its connection are found by the
// same name.
constexpr const char* kSection = "RipTextVariables";
// Beside each value: the connection it was typed for.
constexpr const char* kConnectionSection = "RipTextVariableConnections";
constexpr uint16_t kStrDefineRequired = 701;
constexpr uint16_t kStrEnterValue = 702;
constexpr uint16_t kStrChooseHighlighted = 703;
constexpr uint16_t kStrNotAvailable = 704;
constexpr uint16_t kStrChooseOne = 705;

// A group digit: 0-9, A-Z as one base-36 digit; -1 otherwise.
int GroupDigit(char c) {
    // 'A' is 10 and 'Z' is 35. Lower-case letters are not digits, so "[ok]" stays plain text while
    // "[OK]" is a group list.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// The length of a tag "[X:]" or group list "[XY...]" at pos, 0 when there is none.
size_t BlockHeader(std::string_view text, size_t pos, int& tag, std::string& groups) {
    if (pos >= text.size() || text[pos] != '[')
        return 0;
    // The tag form, for example "[1:]", is always four characters long.
    if (pos + 3 < text.size() && GroupDigit(text[pos + 1]) >= 0 && text[pos + 2] == ':' &&
        text[pos + 3] == ']') {
        tag = GroupDigit(text[pos + 1]);
        groups.clear();
        return 4;
    }
    size_t end = pos + 1;
    while (end < text.size() && GroupDigit(text[end]) >= 0)
        ++end;
    // "[]", an unclosed "[12" and a list with any other character in it are no headers; the caller
    // keeps them as text.
    if (end == pos + 1 || end >= text.size() || text[end] != ']')
        return 0;
    // A tag of -1 marks a group list for ExpandHostCommand. "[12]" gives the groups "12" and a
    // length of 4.
    tag = -1;
    groups.assign(text.substr(pos + 1, end - pos - 1));
    return end + 1 - pos;
}

// The button a command runs for, which the command itself may delete from the bag: it is
// touched only while it can still be there (or while its maker still holds it).
class TClickedButton {
public:
    // The checkbox state and the group are copied now, so they can still be asked for when the
    // button is gone. A button the bag does not contain is taken as still held by its maker.
    TClickedButton(TRipMouseFields& fields, TRipButton* button)
        : fields_(fields), button_(button), owned_(button && !fields.Contains(button)),
          deletions_(fields.Deletions()), checkbox_(button && button->IsCheckbox()),
          group_(button ? button->style.group : 0) {}
    TRipButton* Get() const {
        // The pointer is given out only while the bag's deletion count is unchanged. A changed
        // count gives null even if another button was the one deleted, so callers must allow for
        // null.
        return button_ && (owned_ || fields_.Deletions() == deletions_) ? button_ : nullptr;
    }
    bool Checkbox() const { return checkbox_; }
    int Group() const { return group_; }
    // Not in the bag yet: it joins at its end.
    bool Owned() const { return owned_; }

private:
    TRipMouseFields& fields_;
    TRipButton* button_;
    bool owned_;
    uint32_t deletions_;
    bool checkbox_;
    int group_;
};

// An ordinary button simply replaces the group's text. A checkbox keeps the text as its own value,
// and the group is then rebuilt from the checkboxes that are selected.
void StoreTag(TRipMouseFields& fields, const TClickedButton& clicked, int tag,
              const std::string& text) {
    if (!clicked.Checkbox()) {
        fields.Group(tag) = text;
        return;
    }
    TRipButton* self = clicked.Get();
    if (self)
        self->value = text;
    // Joined afresh from the clicked button's group, in bag order, so a checkbox that is no longer
    // selected drops out. Selected values "a" and "c" store "ac". The tag's group may differ from
    // the button's group.
    std::string joined;
    for (const auto& region : fields.Regions())
        if (region->IsCheckbox() && region->InGroup(clicked.Group()) && region->IsSelected())
            joined += static_cast<const TRipButton&>(*region).value;
    // A button not yet in the bag was missed by the loop, so its value is added last, where it
    // will stand once it joins.
    if (self && clicked.Owned() && self->IsSelected())
        joined += self->value;
    fields.Group(tag) = joined;
}

// A user variable's value: the stored one when it may go out, else the user's answer.
std::string UserVariable(TRipMouseFields& fields, const std::string& name, TRipSendCause cause) {
    // The answer typed here serves this one expansion; it is not written to the variable file.
    TRipFieldHost& host = fields.Host();
    std::string connection;
    std::string value = ReadRipVariable(name, &connection);
    // A value typed for another connection goes out on its own only when asked for.
    if (!value.empty() && cause == TRipSendCause::Automatic && connection != host.ConnectionKey())
        value.clear();
    if (value.empty()) {
        std::string question = LoadResString(kStrEnterValue);
        // Only the first "%s" is replaced, and as plain text, so a percent sign in the name has no
        // effect. A question without "%s" gets the quoted name at its end.
        const size_t code = question.find("%s");
        if (code != std::string::npos)
            question.replace(code, 2, name);
        else
            question += "\"" + name + "\"";
        std::string answer;
        host.AskValue(question, answer, int(kRipValueLength), false);
        // The stored value was cut to the same length by ReadRipVariable, so both ways obey one
        // limit.
        value = answer.substr(0, kRipValueLength);
    }
    return value;
}

// Copies one block's text with its replacements; false when a group check fails.
bool ExpandText(TRipMouseFields& fields, std::string_view text, int place, std::string& out,
                int depth, TRipSendCause cause, bool actions) {
    // Scans left to right and appends to out. With actions off, only built-in variables that yield
    // text are replaced, and everything else is copied as it stands, so nothing is asked.
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '$') {
            const size_t close = text.find('$', i + 1);
            // A "$" with no partner ends the scan: the rest is copied raw, carets and pick lists
            // included.
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            const std::string_view name = text.substr(i + 1, close - i - 1);
            if (name.size() == 2 && name[0] == '?' && GroupDigit(name[1]) >= 0) {
                const int g = GroupDigit(name[1]);
                if (!actions) {
                    out.append(text.substr(i, close + 1 - i));
                } else {
                    if (!CheckButtonGroup(fields, g))
                        return false;
                    // Taken as a copy, because the nested expansion runs handlers that are given
                    // the fields.
                    const std::string value = fields.Group(g);
                    // A group's value is expanded one level deep; inside it, another group's value
                    // goes in raw. This ends a group that names itself: "A$?1$" in group 1 becomes
                    // "AA$?1$".
                    if (depth == 0) {
                        if (!ExpandText(fields, value, place, out, 1, cause, true))
                            return false;
                    } else {
                        out += value;
                    }
                }
                i = close + 1;
                continue;
            }
            int number = 0;
            // Built-in names are looked up first, so a user variable of the same name is not
            // reached.
            if (const TRipTextVariable* v = FindRipTextVariable(name, number)) {
                if (actions || v->yieldsText)
                    out += v->handler(fields, place, number);
                else
                    out.append(text.substr(i, close + 1 - i));
                i = close + 1;
                continue;
            }
            if (actions && IsRipVariableName(name)) {
                out += UserVariable(fields, std::string(name), cause);
                i = close + 1;
                continue;
            }
            // Not a variable: the "$" stands, and what follows is read afresh.
            out += c;
            ++i;
            continue;
        }
        if (!actions) {
            out += c;
            ++i;
            continue;
        }
        // The list returns the position after itself, which is always further on, so the scan
        // cannot stall.
        if (c == '(' && i + 1 < text.size() && text[i + 1] == '(') {
            i = ShowPickList(fields, text, i, out);
            continue;
        }
        // Keeps the low five bits of the next character, so "^M" and "^m" both give 0x0D, a
        // carriage return. "^^" gives 0x1E, not a caret.
        if (c == '^' || c == '`') {
            // A caret with nothing after it is dropped.
            if (i + 1 < text.size())
                out += char(text[i + 1] & 0x1F);
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return true;
}

} // namespace

// Cuts the text at its headers: "[1:]abc[23]def" gives tag 1 with "abc", then groups "23" with
// "def". A bracket that starts no header stays in the text.
std::vector<THostCommandBlock> SplitHostCommand(std::string_view text) {
    std::vector<THostCommandBlock> blocks;
    THostCommandBlock current;
    size_t i = 0;
    bool started = false;
    while (i < text.size()) {
        int tag = -1;
        std::string groups;
        const size_t header = BlockHeader(text, i, tag, groups);
        if (header) {
            // A header with no text after it still makes a block, so that "[1:]" can empty a
            // group. Without a header, only text that is not empty makes one.
            if (started || !current.text.empty())
                blocks.push_back(std::move(current));
            current = {tag, std::move(groups), {}};
            started = true;
            i += header;
            continue;
        }
        current.text += text[i++];
    }
    if (started || !current.text.empty())
        blocks.push_back(std::move(current));
    return blocks;
}

// A group with a stored value passes at once. An empty group fails if it has radio buttons, where
// a choice is required, but passes with checkboxes alone, since none need be ticked. A group with
// neither is reported as not available.
bool CheckButtonGroup(TRipMouseFields& fields, int group) {
    if (!fields.Group(group).empty())
        return true;
    bool radios = false, checkboxes = false;
    for (const auto& region : fields.Regions()) {
        if (!region->InGroup(group))
            continue;
        if (region->IsRadio()) {
            radios = true;
            // The radio buttons are redrawn before the error appears, and the loop runs on so that
            // the whole group is covered.
            region->Draw(fields, true);
        } else if (region->IsCheckbox()) {
            checkboxes = true;
        }
    }
    if (radios) {
        fields.Host().ShowError(kStrChooseHighlighted);
        return false;
    }
    if (checkboxes)
        return true;
    fields.Host().ShowError(kStrNotAvailable);
    return false;
}

bool ExpandHostCommand(TRipMouseFields& fields, TRipButton* button, std::string_view text,
                       int place, std::string& output, int depth, TRipSendCause cause) {
    // Made before any block runs, while the button is still known to exist.
    const TClickedButton clicked(fields, button);
    // Blocks run in order, so a later one sees what an earlier one stored: from an ordinary button
    // "[1:]yes[1]$?$" puts out "yes". Groups already stored stay so if a later block fails.
    for (THostCommandBlock& block : SplitHostCommand(text)) {
        if (block.tag >= 0) {
            StoreTag(fields, clicked, block.tag, block.text);
            continue;
        }
        for (const char g : block.groups) {
            const int group = GroupDigit(g);
            if (!CheckButtonGroup(fields, group))
                return false;
            // The search goes on after the inserted value, so a value that itself contains "$?$"
            // cannot loop for ever. The first group listed fills the places; those after it must
            // still pass the check.
            for (size_t at = block.text.find("$?$"); at != std::string::npos;
                 at = block.text.find("$?$", at + fields.Group(group).size()))
                block.text.replace(at, 3, fields.Group(group));
        }
        if (!ExpandText(fields, block.text, place, output, depth, cause, true))
            return false;
    }
    return true;
}

bool SendHostCommand(TRipMouseFields& fields, TRipButton* button, std::string_view text,
                     int place, TRipSendCause cause) {
    std::string output;
    // On failure the text gathered from earlier blocks is dropped too, so the host never gets half
    // a command. A command that yields no text still counts as done.
    if (!ExpandHostCommand(fields, button, text, place, output, 0, cause))
        return false;
    if (!output.empty())
        fields.Host().SendToHost(output);
    return true;
}

std::string ExpandTextVariables(TRipMouseFields& fields, std::string_view text) {
    std::string out;
    // The result can be ignored, since the group checks that fail run only with actions on.
    ExpandText(fields, text, 0, out, 0, TRipSendCause::Automatic, false);
    return out;
}

// Reads the list whose "((" stands at the given position. "((*Pick one::_Yes@y,No))" forbids
// cancelling, asks "Pick one", shows "Yes" and "No" and yields "y" or "No".
TRipPickList ParsePickList(std::string_view text, size_t at) {
    TRipPickList list;
    size_t i = at + 2;
    if (i < text.size() && text[i] == '*') {
        list.noCancel = true;
        ++i;
    }
    size_t close = text.find("))", i);
    list.closed = close != std::string_view::npos;
    // An unclosed list takes all the remaining text.
    if (!list.closed)
        close = text.size();
    list.end = list.closed ? close + 2 : text.size();
    std::string_view body = text.substr(i, close - i);
    // The question belongs to this list only: a "::" after its "))" is other text.
    const size_t colons = body.find("::");
    if (colons != std::string_view::npos) {
        list.question.assign(body.substr(0, colons));
        body.remove_prefix(colons + 2);
    }
    while (true) {
        const size_t comma = body.find(',');
        std::string_view item = body.substr(0, comma);
        const size_t atSign = item.find('@');
        std::string label(item.substr(0, atSign));
        // Without an "@" the whole item is the value. It keeps any "_" or "~", which are removed
        // from the label only.
        std::string value(atSign == std::string_view::npos ? item : item.substr(atSign + 1));
        std::erase_if(label, [](char ch) { return ch == '_' || ch == '~'; });
        list.labels.push_back(std::move(label));
        list.values.push_back(std::move(value));
        if (comma == std::string_view::npos)
            break;
        body.remove_prefix(comma + 1);
    }
    return list;
}

size_t ShowPickList(TRipMouseFields& fields, std::string_view text, size_t at,
                    std::string& output) {
    const TRipPickList list = ParsePickList(text, at);
    const std::string question = list.question.empty() ? LoadResString(kStrChooseOne) : list.question;
    const int chosen = fields.Host().AskPick(question, list.labels, list.noCancel);
    // A cancelled or out-of-range choice adds nothing, and the expansion carries on after the
    // list. The chosen value is not expanded further.
    if (chosen >= 0 && size_t(chosen) < list.values.size())
        output += list.values[size_t(chosen)];
    return list.end;
}

// Takes a name, an optional width, a colon, an optional question and a preset answer:
// "NAME,20:?Your name?Bob". A false return can leave the request partly filled.
bool ParseRipDefine(std::string_view text, TRipDefineRequest& request) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    const size_t comma = text.find(',');
    // A missing comma is npos, the largest value, so the colon wins. A comma after the colon
    // belongs to the answer.
    const size_t nameEnd = std::min(colon, comma);
    request = {};
    request.name.assign(text.substr(0, nameEnd));
    if (comma < colon) {
        int width = 0;
        for (size_t i = comma + 1; i < colon; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            // Held at 1000 at each digit so that a long number cannot overflow.
            width = std::min(width * 10 + (text[i] - '0'), 1000);
        }
        request.width = width;
    }
    // The answer buffer holds 60 characters.
    request.width = std::min(request.width, int(kRipValueLength));
    std::string_view answer = text.substr(colon + 1);
    // Several questions may follow one another, and the last one counts. A question mark with no
    // partner makes the definition invalid.
    while (!answer.empty() && answer[0] == '?') {
        const size_t end = answer.find('?', 1);
        if (end == std::string_view::npos)
            return false;
        request.question.assign(answer.substr(1, end - 1));
        answer.remove_prefix(end + 1);
    }
    request.answer.assign(answer.substr(0, kRipValueLength));
    return true;
}

void RunRipDefineCommand(TRipMouseFields& fields, int flags, std::string_view text) {
    TRipDefineRequest request;
    // A malformed definition is dropped without a message.
    if (!ParseRipDefine(text, request) || !IsRipVariableName(request.name))
        return;
    TRipFieldHost& host = fields.Host();
    std::string answer = request.answer;
    // The variable is written only when AskValue reports success, and under the current
    // connection, which UserVariable later compares.
    if (host.AskValue(request.question, answer, request.width, flags & 2))
        WriteRipVariable(request.name, answer.substr(0, kRipValueLength), host.ConnectionKey());
}

// A name must work as a key in the profile file and between two "$" signs. "=" would end the key
// early, and "[", ";" or "#" in front could pass for a section or a comment.
bool IsRipVariableName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ')
        return false;
    if (name.front() == '[' || name.front() == ';' || name.front() == '#')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Compared unsigned, as a signed char above 0x7F would be negative and count as a control
        // character.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '=' || c == '$';
    });
}

std::string RipVariableFile() {
    return hostfs::JoinPath(StartDir(), "zvwin.ini");
}

// An invalid name gives an empty value and leaves connection untouched, so the caller should start
// with it empty.
std::string ReadRipVariable(const std::string& name, std::string* connection) {
    if (!IsRipVariableName(name))
        return {};
    const std::string file = RipVariableFile();
    if (connection)
        *connection = ReadProfileString(file, kConnectionSection, name);
    return ReadProfileString(file, kSection, name).substr(0, kRipValueLength);
}

bool WriteRipVariable(const std::string& name, const std::string& value,
                      const std::string& connection) {
    if (!IsRipVariableName(name))
        return false;
    const std::string file = RipVariableFile();
    // The value goes first. If the second write fails, the result is false although the new value
    // is already stored.
    if (!WritePrivateProfileString(kSection, name.c_str(), value.c_str(), file.c_str()))
        return false;
    // A null value removes the key, so that an old connection is not left beside a new value.
    return WritePrivateProfileString(kConnectionSection, name.c_str(),
                                     connection.empty() ? nullptr : connection.c_str(),
                                     file.c_str());
}

} // namespace rip
