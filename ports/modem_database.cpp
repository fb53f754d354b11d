/*
 * Turns the text of a modem table into a work record for one model, or into the list of model
 * names. A line walker skips the title and hands out cleaned lines; each "key=value" line is split
 * and applied to the record, first the defaults and then the lines of the chosen model, so a later
 * value replaces an earlier one. Parsing works on text in memory, and the two Read functions only
 * add loading the file.
 */
#include "ports/modem_database.h"

#include <cstring>
#include <limits>

#include "platform/sys/host_files.h"

namespace {

// Cuts the value to N - 1 characters and always ends it with NUL: a 60-byte field keeps at most
// 59.
template <size_t N> void CopyField(char (&dest)[N], std::string_view value) {
    const size_t n = std::min(value.size(), N - 1);
    std::memcpy(dest, value.data(), n);
    dest[n] = '\0';
}

// Fills the first free line and drops the value when none is left. An empty value leaves its line
// free, so the next value takes that place.
template <size_t Lines, size_t N> void AddLine(char (&lines)[Lines][N], std::string_view value) {
    for (auto& line : lines) {
        if (!line[0]) {
            CopyField(line, value);
            return;
        }
    }
}

// "TRUE" sets a flag; any other value leaves it as it is.
uint16_t Flag(uint16_t field, std::string_view value) {
    // A TRUE among the defaults therefore holds for every model, whatever the model's own line
    // says.
    return hostfs::EqualsIgnoringCase(value, "TRUE") ? uint16_t(1) : field;
}

// Walks the table's lines after the title: each line once, without its line end, cut at
// the table's line length.
class TDdtLines {
public:
    // Reads the title into line_ right away, so the caller's first Next gives the second line of
    // the table.
    explicit TDdtLines(std::string_view text) : text_(text) { Next(line_); }
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        // Steps past the line feed. For a last line without one this lands beyond the end, which
        // the >= test at the top covers.
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kDdtLineLength)
            line = line.substr(0, kDdtLineLength);
        return true;
    }

private:
    // A view, not a copy: the text must outlive the walker and the lines it hands out.
    std::string_view text_;
    size_t pos_ = 0;
    std::string_view line_;
};

void ApplyLine(TDdtWork& work, std::string_view line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return;
    // The first "=" divides the line, so "ModemInit=ATS0=1" keeps "ATS0=1" as its value. Blanks
    // before the key are skipped, but one between key and "=" stays in the key, which then matches
    // nothing.
    const size_t eq = line.find('=', start);
    if (eq == std::string_view::npos)
        return;
    ApplyDdtKey(work, line.substr(start, eq - start), line.substr(eq + 1));
}

bool IsModemLine(std::string_view line) {
    // The "@" has to be the very first character; an indented one does not start a model.
    return !line.empty() && line[0] == '@';
}

} // namespace

int32_t ParseDdtNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Holds the value one above the largest positive number, which keeps long digit strings
        // from overflowing 64 bits and still lets a minus sign reach -2147483648. Without the
        // sign, the check further down brings it to 2147483647.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            v = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max())
        v = std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

uint16_t DdtBaudIndex(int32_t rate) {
    static const int32_t rates[] = {110,   300,   1200,  2400,   4800,  9600,
                                    19200, 38400, 57600, 115200, 230400};
    for (uint16_t i = 0; i < std::size(rates); ++i)
        if (rates[i] == rate)
            return i;
    return 3;
}

int DdtFaxBaudIndex(int32_t rate) {
    static const int32_t rates[] = {2400, 4800, 7200, 9600, 12000, 14400};
    for (int i = 0; i < int(std::size(rates)); ++i)
        if (rates[i] == rate)
            return i;
    return -1;
}

// Keys are compared with their case, and a repeated key overwrites the field, except for the flags
// and the two line lists.
void ApplyDdtKey(TDdtWork& w, std::string_view key, std::string_view value) {
    TDevice& d = w.Device;
    if (key == "Baud") {
        d.BaudIndex = DdtBaudIndex(ParseDdtNumber(value));
    } else if (key == "FaxBaud") {
        // A listed rate also marks the device as fax capable: 14400 gives index 5. An unlisted one
        // clears that mark and stores index 3, so the index stays inside the rate list.
        const int i = DdtFaxBaudIndex(ParseDdtNumber(value));
        d.FaxCapable = i >= 0;
        d.FaxBaudIndex = uint16_t(i >= 0 ? i : 3);
    } else if (key == "DialDelay") {
    } else if (key == "ModemReset") {
        CopyField(d.InitString, value);
    } else if (key == "ModemDialPrefix") {
        CopyField(d.DialPrefix, value);
    } else if (key == "ModemDialSuffix") {
        CopyField(d.DialSuffix, value);
    } else if (key == "Connect") {
        CopyField(d.ConnectMessage, value);
    } else if (key == "NoConnect1") {
        CopyField(d.NoConnect1, value);
    } else if (key == "NoConnect2") {
        CopyField(d.NoConnect2, value);
    } else if (key == "NoConnect3") {
        CopyField(d.NoConnect3, value);
    } else if (key == "NoConnect4") {
        CopyField(d.NoConnect4, value);
    } else if (key == "RedialCancel") {
        CopyField(d.CancelDial, value);
    } else if (key == "HangupCmd") {
        CopyField(d.HangupString, value);
    } else if (key == "OKMessage") {
        CopyField(d.OkMessage, value);
    } else if (key == "CtsRtsFlow") {
        d.CtsRts = Flag(d.CtsRts, value);
    } else if (key == "DsrDtrFlow") {
        d.DsrDtr = Flag(d.DsrDtr, value);
    } else if (key == "XonXoffFlow") {
        d.XonXoff = Flag(d.XonXoff, value);
    } else if (key == "LockDte") {
        d.DteLocked = Flag(d.DteLocked, value);
    } else if (key == "DtrDelay") {
        d.DtrDelay = ParseDdtNumber(value);
    } else if (key == "BreakDelay") {
        d.BreakLength = ParseDdtNumber(value);
    } else if (key == "AutoAnswerOn") {
        CopyField(d.AnswerOn, value);
    } else if (key == "AutoAnswerOff") {
        CopyField(d.AnswerOff, value);
    } else if (key == "ShortName") {
        CopyField(d.Name, value);
    } else if (key == "SwitchSet") {
        // Switch and init lines accumulate: those from the defaults come first, the model's own
        // follow.
        AddLine(w.SwitchLines, value);
    } else if (key == "ModemInit") {
        AddLine(w.InitLines, value);
    }
}

bool ParseDdtSection(std::string_view text, int model, TDdtWork& w) {
    // The zeros matter beyond tidiness: AddLine finds free lines by their leading NUL, and Flag
    // can only set a flag, not clear it. TDdtWork must stay plain data for this to be valid.
    std::memset(&w, 0, sizeof w);
    TDdtLines lines(text);
    std::string_view line;
    bool atModel = false;
    while (lines.Next(line)) {
        if (IsModemLine(line)) {
            atModel = true;
            break;
        }
        ApplyLine(w, line);
    }
    // Model 1 starts at the "@" line just read.
    for (int n = 1; atModel && n < model; ++n) {
        atModel = false;
        while (lines.Next(line))
            if (IsModemLine(line)) {
                atModel = true;
                break;
            }
    }
    // On this return the record already holds the defaults, so the caller must go by the result
    // and not by the contents.
    if (!atModel || model < 1)
        return false;
    while (lines.Next(line) && !IsModemLine(line))
        ApplyLine(w, line);
    TDevice& d = w.Device;
    CopyField(d.RedialInterrupt, "RING");
    d.DelayDuring = 60;
    d.DelayAfter = 10;
    d.Parity = 0;
    d.DataBits = 1;
    d.StopBits = 0;
    d.IgnoreCarrier = 0;
    d.ConfirmHangup = 1;
    d.Duplex = 1;
    std::memset(d.Prefixes, 0, sizeof d.Prefixes);
    return true;
}

bool ReadDdtSection(const std::string& path, int model, TDdtWork& work) {
    std::string text;
    if (!hostfs::ReadWholeFile(path, text))
        return false;
    return ParseDdtSection(text, model, work);
}

// Uses the same walker and "@" test as ParseDdtSection, so entry i here is model i + 1 there. A
// change to one count must be made in the other too.
std::vector<std::string> ParseDdtModels(std::string_view text) {
    std::vector<std::string> models;
    TDdtLines lines(text);
    std::string_view line;
    while (lines.Next(line))
        if (IsModemLine(line))
            models.emplace_back(line.substr(1));
    return models;
}

bool ReadDdtModels(const std::string& path, std::vector<std::string>& models) {
    std::string text;
    if (!hostfs::ReadWholeFile(path, text))
        return false;
    // Reached only after a successful read, so a failure leaves the caller's list as it was.
    models = ParseDdtModels(text);
    return true;
}
