/*
 * Keeps a text log in one file, with a line for each event or free text. An event goes from its
 * number to a resource string, through ExpandLogText, which puts the arguments in, to WriteLine,
 * which adds the stamp and flushes. Free text goes to WriteLine directly and is not cut to the
 * length limit of events. Writing to a closed log just returns false, so callers need not check
 * first.
 */
#include "app/activity_log.h"

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/resources.h"

namespace {

constexpr size_t kMaxLine = 127;

} // namespace

std::string ExpandLogText(std::string_view text, std::span<const TLogArg> args) {
    std::string line;
    size_t next = 0;
    // The limit is tested before each step, but one long argument can still overshoot it; the cut
    // at the end deals with that.
    for (size_t i = 0; i < text.size() && line.size() < kMaxLine; ++i) {
        if (text[i] != '%') {
            line += text[i];
            continue;
        }
        // A lone % at the end of the text is dropped.
        if (++i >= text.size())
            break;
        char code = text[i];
        // An unknown code takes no argument, so "%%%d" with 5 gives "%5".
        if (code != 's' && code != 'd' && code != 'l' && code != 'c' && code != 'o') {
            line += code;
            continue;
        }
        if (next >= args.size())
            continue;
        const TLogArg& a = args[next++];
        // The argument's kind need not match the code: a number under %s is written in decimal,
        // and a text under %o counts as on when it is not empty.
        switch (code) {
        case 's':
            if (a.kind() == TLogArg::Text)
                line += a.text();
            else if (a.kind() == TLogArg::Char)
                line += char(a.number());
            else
                line += std::to_string(a.number());
            break;
        case 'd':
        case 'l':
            if (a.kind() == TLogArg::Text)
                line += a.text();
            else
                line += std::to_string(a.number());
            break;
        case 'c':
            if (a.kind() == TLogArg::Text)
                line += a.text().substr(0, 1);
            else
                line += char(a.number() & 0xFF);
            break;
        case 'o': {
            bool on = a.kind() == TLogArg::Text ? !a.text().empty() : a.number() != 0;
            line += LoadResString(on ? 3000 : 3001);
            break;
        }
        }
    }
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
    return line;
}

TLog::~TLog() {
    Close();
}

bool TLog::Open(const std::string& name) {
    Close();
    file_ = hostfs::OpenStream(name, "a");
    return file_ != nullptr;
}

void TLog::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool TLog::LogEventArgs(int n, std::span<const TLogArg> args) {
    if (!file_)
        return false;
    char text[128];
    LoadString(uint16_t(2000 + n), text, sizeof text);
    return WriteLine(ExpandLogText(text, args));
}

bool TLog::Write(std::string_view text) {
    return file_ ? WriteLine(text) : false;
}

bool TLog::WriteLine(std::string_view text) {
    if (!file_)
        return false;
    std::string line;
    if (Settings().Config.LogDateTimeStamp) {
        // Time and date come from one reading of the clock, so they cannot fall on different sides
        // of midnight.
        TDateTime now = Now();
        line = FormatTime("hh:mm:ss", now.time) + " " + FormatDate("mm/dd/yy", now.date) + "  ";
    }
    line.append(text);
    line += '\n';
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    // The flush stands first in the condition so that it is tried even after a short write.
    ok = std::fflush(file_) == 0 && ok;
    if (!ok)
        std::clearerr(file_); // so that the next line is tried afresh
    return ok;
}

TLog& Log() {
    // Made at the first call; its destructor closes the file when the program ends.
    static TLog log;
    return log;
}

std::string FormatCurrentDate(std::string_view picture) {
    return FormatDate(picture, Today());
}

std::string FormatCurrentTime(std::string_view picture) {
    return FormatTime(picture, CurrentTime());
}

std::string DateTimeBanner() {
    TDateTime now = Now();
    return "*--*  " + FormatDate(DatePicture(0), now.date) + "  -  " +
           FormatTime(TimePicture(1), now.time) + "  *--*\r\n";
}
