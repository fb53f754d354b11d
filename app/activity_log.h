// The activity log: one text file to which connections, transfers and free text from macros
// and scripts are appended, a line each, optionally stamped with the time and date.
// Also the date and time strings of the capture, trap and scrollback banners (the date and
// time services themselves are in app/utility.h).
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "app/utility.h"

// Event numbers of LogEvent (the text is string 2000 + the number).
enum TLogEvent : int {
    kLogExit = 0,
    kLogStatus = 1,
    kLogDownloadFailed = 2,
    kLogUploadFailed = 3,
    kLogSkipped = 4,
    kLogFile = 5,
    kLogCps = 6,
    kLogEfficiency = 7,
    kLogConnectTo = 8,
    kLogManualConnect = 9,
    kLogDisconnect = 10,
    kLogConnectTime = 11,
};

// One argument of an event text: a text, a number or a character.
class TLogArg {
public:
    enum Kind { Text, Number, Char };
    TLogArg(const char* text) : kind_(Text), text_(text ? text : "") {}
    TLogArg(std::string_view text) : kind_(Text), text_(text) {}
    TLogArg(const std::string& text) : kind_(Text), text_(text) {}
    TLogArg(char c) : kind_(Char), number_(static_cast<unsigned char>(c)) {}
    template <std::integral T>
    requires(!std::same_as<T, char>) TLogArg(T value) : kind_(Number), number_(int64_t(value)) {}

    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }
    int64_t number() const { return number_; }

private:
    Kind kind_;
    std::string_view text_;
    int64_t number_ = 0;
};

// Expands an event text: %s a text, %d and %l a number in decimal, %c a character, %o
// "ON" or "OFF" (strings 3000 and 3001) for a flag; % and any other character gives that
// character. Each code takes the next argument; a missing one gives nothing. The result is
// cut at 127 characters.
std::string ExpandLogText(std::string_view text, std::span<const TLogArg> args);

class TLog {
public:
    TLog() = default;
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Closes an open log and opens the named file for appending. False when it cannot be
    // opened (the log is closed then).
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Writes event n with its arguments. False when the log is closed or the line could not
    // be written.
    template <typename... Args> bool LogEvent(int n, const Args&... args) {
        const std::array<TLogArg, sizeof...(Args)> list{TLogArg(args)...};
        return LogEventArgs(n, list);
    }
    bool LogEventArgs(int n, std::span<const TLogArg> args);
    // Free text from macros and scripts; false when the log is closed or the write failed.
    bool Write(std::string_view text);
    // One line, stamped when the settings ask for it, flushed at once. False when the log is
    // closed or the line did not reach the file.
    bool WriteLine(std::string_view text);
    // The open file (null when closed).
    std::FILE* Stream() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

// The program's activity log.
TLog& Log();

// Today's date and the current time in a picture.
std::string FormatCurrentDate(std::string_view picture);
std::string FormatCurrentTime(std::string_view picture);
// "*--*  date  -  time  *--*" and CR LF, with date picture form 0 and time picture form 1:
// the first line of capture, screen-trap and scrollback files.
std::string DateTimeBanner();
