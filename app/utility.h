// Date, time, delay, tone and file-name services of the program and the ports library.
// Paths and files are hostfs (platform/sys/host_files.h).
//
// A date (TDate) is a day number: 0 is 1 January 1900, the dates run to 31 December 9999;
// kBadDate marks a date that does not exist. A time (TTime) is a time of day in seconds
// since midnight, 0 to 86399; kBadTime marks a time that does not exist. Dates and times
// are the local ones unless a name says UTC.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

using TDate = int32_t;
using TTime = int32_t;
inline constexpr TDate kBadDate = -1;
inline constexpr TTime kBadTime = -1;
inline constexpr int32_t kSecondsPerDay = 86400;
// The day number of 1 January 1970, where Unix times count from.
inline constexpr TDate kUnixEpochDate = 25567;

struct TDayMonthYear {
    int16_t day;   // 1..31
    int16_t month; // 1..12
    int16_t year;  // full year, 1900..9999
};

// Day number of a day, month and year (the year in full); kBadDate when no such day.
TDate PackDate(int day, int month, int year);
// Day, month and year of a day number; all 0 for a date outside the range.
TDayMonthYear UnpackDate(TDate date);
// 0 Sunday .. 6 Saturday; -1 for a bad date.
int DayOfWeek(TDate date);

// Time of day of hours, minutes and seconds; kBadTime when out of range.
TTime PackTime(int hours, int minutes, int seconds);

struct TDateTime {
    TDate date = 0;
    TTime time = 0;
    bool operator==(const TDateTime&) const = default;
};

TDate Today();
TTime CurrentTime();
// Today's date and the current time, read together.
TDateTime Now();

// The date and time a number of seconds later (earlier when negative).
TDateTime AddSeconds(TDateTime dt, int64_t seconds);
// to - from, in seconds.
int64_t SecondsBetween(TDateTime from, TDateTime to);
// to - from as whole days and the seconds left over (both of the sign of the difference).
struct TDateTimeDiff {
    int32_t days;
    int32_t seconds;
};
TDateTimeDiff DateTimeDiff(TDateTime from, TDateTime to);

// Unix times (seconds since 1970-01-01 00:00:00 UTC), from a date and time taken as UTC or
// as local time, and back.
int64_t UnixSecondsOfUtc(TDateTime utc);
int64_t UnixSecondsOfLocal(TDateTime local);
TDateTime UtcOfUnixSeconds(int64_t seconds);
TDateTime LocalOfUnixSeconds(int64_t seconds);

// Pictures. In a date picture a run of d, m or y is the day, month or year: "dd" two
// digits, "yy" the last two digits of the year, "yyyy" all four; a run of w or n is the day
// or month name cut to the length of the run ("www" Mon, "nnn" Jan). In a time picture a
// run of h is the hour 0-23, i the hour 1-12, m the minutes, s the seconds; t is the
// letter A or P and e the letter M ("te" is AM or PM). Other characters stand as they are.
std::string FormatDate(std::string_view picture, TDate date);
std::string FormatTime(std::string_view picture, TTime time);
// A count of seconds in a time picture ("hh:mm:ss"); the hours do not wrap at a day.
std::string FormatSeconds(std::string_view picture, int64_t seconds);

// Date pictures: 0 "mm/dd/yy", 1 "mm/dd/yyyy", 2 "dd/mm/yy", 3 "yyyy-mm-dd",
// 4 "www nnn dd yyyy". Time pictures: 0 "hh:mm", 1 "hh:mm:ss", 2 "ii:mm te",
// 3 "ii:mm:ss te". Other form numbers give form 0.
std::string DatePicture(int form);
std::string TimePicture(int form);
// "Sunday" .. "Saturday" for 0..6, "January" .. "December" for 1..12; "" otherwise.
std::string DayOfWeekName(int day);
std::string MonthName(int month);

// The longest name of a file on this host.
inline constexpr size_t kMaxNameLength = 255;
// The name cut to limit bytes, its extension (up to 16 characters) kept, never inside a
// UTF-8 character.
std::string ShortenKeepingExtension(std::string name, size_t limit);
// A file name from outside (a remote, an old data file) made safe to create here: only its
// last path component ('/' and '\' both separate), without control characters; "." and
// ".." and an empty result become a generated name; at most 255 bytes, a longer name
// shortened keeping its extension.
std::string CleanFileName(std::string_view name);

// Returns after the time.
void Delay(uint32_t milliseconds);
// Plays a square wave of the frequency (0 for silence) and returns when it is over; the
// same wait in silence when there is no sound device.
void Tone(uint32_t frequency, uint32_t milliseconds);
