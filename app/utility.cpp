/*
 * Converts between calendar dates, day numbers, times of day and Unix seconds, formats them
 * through pictures, and adds waiting, tones and file-name cleaning. Calendar work goes through one
 * pair of functions that count days from 1970, shifted by kUnixEpochDate to the program's own day
 * numbers. Bad input gives marker values rather than errors, and the formatters accept those
 * markers. The date and time formatters share one picture walker and differ in the callback that
 * expands a run.
 */
#include "app/utility.h"

#include "platform/media/tone.h"

#include <array>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr int kMinYear = 1900;
constexpr int kMaxYear = 9999;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day is the last day of its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // (153 * month + 2) / 5 is the number of days before a month counted from March = 0: April
    // gives 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 is the day count at 1970-01-01: era 4 gives
    // 584388, the day within it is 135080, and the result is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

const TDate kLastDate = TDate(DaysFromCivil(kMaxYear, 12, 31) + kUnixEpochDate);

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; PackDate checks it before calling.
int DaysInMonth(int m, int y) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// value with at least width digits.
void AppendNumber(std::string& out, int64_t value, size_t width) {
    // The sign is written apart from the digits so that the zeros go between them: -5 in width 3
    // is "-005". A number wider than the run is written whole.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

// Walks a picture in runs of one character; emit(ch, runLength, out) returns false for a
// character that is not a field, which is then copied.
template <typename Emit> std::string ExpandPicture(std::string_view picture, Emit emit) {
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == picture[i])
            ++run;
        if (!emit(picture[i], run, out))
            out.append(run, picture[i]);
        i += run;
    }
    return out;
}

std::string FormatHms(std::string_view picture, int64_t hours, int minutes, int seconds) {
    char prev = 0;
    return ExpandPicture(picture, [&](char ch, size_t run, std::string& out) {
        // An 'e' counts as a field only right after a run of 't'; anywhere else it is copied as
        // text. prev therefore has to be updated for each run, whichever case handles it.
        bool afterT = prev == 't';
        prev = ch;
        switch (ch) {
        case 'h':
            AppendNumber(out, hours, run);
            return true;
        case 'i':
            AppendNumber(out, (hours % 12) == 0 ? 12 : hours % 12, run);
            return true;
        case 'm':
            AppendNumber(out, minutes, run);
            return true;
        case 's':
            AppendNumber(out, seconds, run);
            return true;
        case 't':
            // FormatSeconds can pass more than 23 hours, so the day is taken off first: hour 30 is
            // 6 in the morning, 'A'.
            out.append(run, hours % 24 < 12 ? 'A' : 'P');
            return true;
        case 'e':
            if (!afterT)
                return false;
            out.append(run, 'M');
            return true;
        default:
            return false;
        }
    });
}

std::tm LocalTm(std::time_t t) {
    // When localtime fails the fields stay zero; day 0 then makes OfTm return kBadDate.
    std::tm tm{};
    if (const std::tm* p = std::localtime(&t))
        tm = *p;
    return tm;
}

TDateTime OfTm(const std::tm& tm) {
    // A leap second, 60, is shown as 59 because PackTime would refuse it.
    return {PackDate(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900),
            PackTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec)};
}

} // namespace

TDate PackDate(int day, int month, int year) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(month, year))
        return kBadDate;
    return TDate(DaysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochDate);
}

TDayMonthYear UnpackDate(TDate date) {
    if (date < 0 || date > kLastDate)
        return {0, 0, 0};
    int y, m, d;
    CivilFromDays(int64_t(date) - kUnixEpochDate, y, m, d);
    return {int16_t(d), int16_t(m), int16_t(y)};
}

int DayOfWeek(TDate date) {
    if (date < 0 || date > kLastDate)
        return -1;
    return int((int64_t(date) + 1) % 7); // 1 January 1900 was a Monday
}

TTime PackTime(int hours, int minutes, int seconds) {
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return kBadTime;
    return hours * 3600 + minutes * 60 + seconds;
}

TDateTime Now() {
    return OfTm(LocalTm(std::time(nullptr)));
}
// Today and CurrentTime each read the clock, so a pair of calls around midnight can mix two days;
// Now takes both from one reading.
TDate Today() {
    return Now().date;
}
TTime CurrentTime() {
    return Now().time;
}

int64_t SecondsBetween(TDateTime from, TDateTime to) {
    return (int64_t(to.date) - from.date) * kSecondsPerDay + (int64_t(to.time) - from.time);
}

TDateTimeDiff DateTimeDiff(TDateTime from, TDateTime to) {
    int64_t s = SecondsBetween(from, to);
    // Division truncates towards zero, so a difference of -90000 seconds is -1 day and -3600
    // seconds.
    return {int32_t(s / kSecondsPerDay), int32_t(s % kSecondsPerDay)};
}

TDateTime AddSeconds(TDateTime dt, int64_t seconds) {
    int64_t total = int64_t(dt.date) * kSecondsPerDay + dt.time + seconds;
    int64_t days = total / kSecondsPerDay;
    int64_t rest = total % kSecondsPerDay;
    // The remainder has the sign of the total, which is negative before day 0. One second before
    // day 0 gives 0 days and -1, corrected to day -1 and 86399.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    return {TDate(days), TTime(rest)};
}

int64_t UnixSecondsOfUtc(TDateTime utc) {
    return SecondsBetween({kUnixEpochDate, 0}, utc);
}

TDateTime UtcOfUnixSeconds(int64_t seconds) {
    return AddSeconds({kUnixEpochDate, 0}, seconds);
}

int64_t UnixSecondsOfLocal(TDateTime local) {
    TDayMonthYear dmy = UnpackDate(local.date);
    // UnpackDate gives year 0 for a date out of range. Such values skip mktime, which would
    // normalise them into some other date, and are converted by plain arithmetic without a time
    // zone.
    if (dmy.year == 0 || local.time < 0 || local.time >= kSecondsPerDay)
        return UnixSecondsOfUtc(local);
    std::tm tm{};
    tm.tm_year = dmy.year - 1900;
    tm.tm_mon = dmy.month - 1;
    tm.tm_mday = dmy.day;
    tm.tm_hour = local.time / 3600;
    tm.tm_min = local.time / 60 % 60;
    tm.tm_sec = local.time % 60;
    // A negative value lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

TDateTime LocalOfUnixSeconds(int64_t seconds) {
    return OfTm(LocalTm(std::time_t(seconds)));
}

std::string FormatDate(std::string_view picture, TDate date) {
    // A bad date gives zeros and day -1, so its numbers print as zeros and its names as nothing.
    TDayMonthYear dmy = UnpackDate(date);
    int dow = DayOfWeek(date);
    return ExpandPicture(picture, [&](char ch, size_t run, std::string& out) {
        switch (ch) {
        case 'd':
            AppendNumber(out, dmy.day, run);
            return true;
        case 'm':
            AppendNumber(out, dmy.month, run);
            return true;
        case 'y':
            // Runs of two and three take the year modulo 100, so "yyy" prints 2024 as "024".
            AppendNumber(out, run >= 4 ? dmy.year : dmy.year % (run == 1 ? 10 : 100), run);
            return true;
        case 'w':
            out += DayOfWeekName(dow).substr(0, run);
            return true;
        case 'n':
            out += MonthName(dmy.month).substr(0, run);
            return true;
        default:
            return false;
        }
    });
}

std::string FormatTime(std::string_view picture, TTime time) {
    // A time outside the day, kBadTime included, is shown as midnight.
    if (time < 0 || time >= kSecondsPerDay)
        time = 0;
    return FormatHms(picture, time / 3600, time / 60 % 60, time % 60);
}

std::string FormatSeconds(std::string_view picture, int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    return FormatHms(picture, seconds / 3600, int(seconds / 60 % 60), int(seconds % 60));
}

std::string DatePicture(int form) {
    static constexpr std::array<const char*, 5> kForms = {"mm/dd/yy", "mm/dd/yyyy", "dd/mm/yy",
                                                          "yyyy-mm-dd", "www nnn dd yyyy"};
    return kForms[form >= 0 && size_t(form) < kForms.size() ? form : 0];
}

std::string TimePicture(int form) {
    static constexpr std::array<const char*, 4> kForms = {"hh:mm", "hh:mm:ss", "ii:mm te",
                                                          "ii:mm:ss te"};
    return kForms[form >= 0 && size_t(form) < kForms.size() ? form : 0];
}

std::string DayOfWeekName(int day) {
    return day >= 0 && day < 7 ? kDayNames[size_t(day)] : "";
}

std::string MonthName(int month) {
    return month >= 1 && month <= 12 ? kMonthNames[size_t(month - 1)] : "";
}

std::string ShortenKeepingExtension(std::string name, size_t limit) {
    if (name.size() <= limit)
        return name;
    size_t dot = name.rfind('.');
    // The kept length includes the dot, and a leading dot starts no extension. "report.txt" cut to
    // 8 keeps ".txt" and four bytes of the stem: "repo.txt".
    size_t keepExt = dot == std::string::npos || dot == 0 ? 0 : name.size() - dot;
    if (keepExt > 16 || keepExt + 1 > limit)
        keepExt = 0;
    std::string stem = name.substr(0, name.size() - keepExt);
    stem.resize(std::min(stem.size(), limit - keepExt));
    // Cut on a character boundary of UTF-8 names.
    while (!stem.empty() && (uint8_t(stem.back()) & 0xC0) == 0x80)
        stem.pop_back();
    // Its continuation bytes have just been removed, so the lead byte must go too.
    if (!stem.empty() && uint8_t(stem.back()) >= 0xC0)
        stem.pop_back();
    if (stem.empty())
        stem = "_";
    stem.append(name, name.size() - keepExt, keepExt);
    return stem;
}

std::string CleanFileName(std::string_view name) {
    size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    std::string out;
    for (char ch : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be dropped as
        // control characters.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F)
            out += ch;
    }
    // Cleaned first, then shortened: a long name keeps its extension.
    out = ShortenKeepingExtension(std::move(out), kMaxNameLength);
    // Tested last because removing control characters can leave "." or ".."; a name ending in a
    // separator arrives here empty.
    if (out.empty() || out == "." || out == "..")
        out = "noname.dat";
    return out;
}

void Delay(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Tone(uint32_t frequency, uint32_t milliseconds) {
    // Frequency 0 never reaches the sound device, and a tone that could not be played is replaced
    // by a wait, so the caller's timing holds.
    if (frequency == 0 || !PlaySquareTone(frequency, milliseconds))
        Delay(milliseconds);
}
