/*
 * Checks the date, time, file name and tone helpers against fixed tables and worked values. Dates
 * are day numbers from 1 January 1900 and times are seconds since midnight; the date-time tests
 * combine the two and convert them to and from Unix seconds. Formatting takes a picture string
 * whose letter runs are replaced by parts of the date or time. The last tests depend on the host:
 * its time zone, its clock and the real time that a tone takes.
 */
#include "app/utility.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(Dates, PackAndUnpack) {
    // 1900 is divisible by 4 but no leap year, while 2000 is one. The accepted range ends at 31
    // December 9999, and each side of it has a case.
    struct Case {
        int day, month, year;
        TDate date; // kBadDate: no such day; -2: only round trip
    } cases[] = {
        {1, 1, 1900, 0},          {2, 1, 1900, 1},         {1, 1, 1970, kUnixEpochDate},
        {29, 2, 2000, -2},        {29, 2, 1900, kBadDate}, {29, 2, 2023, kBadDate},
        {31, 4, 2024, kBadDate},  {0, 1, 2024, kBadDate},  {1, 13, 2024, kBadDate},
        {31, 12, 1899, kBadDate}, {31, 12, 9999, -2},      {1, 1, 10000, kBadDate},
        {21, 12, 1994, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        TDate d = PackDate(c.day, c.month, c.year);
        // Rows marked -2 skip the comparison with a fixed number but still go through the round
        // trip below.
        if (c.date != -2) {
            EXPECT_EQ(d, c.date);
        }
        if (d == kBadDate)
            continue;
        TDayMonthYear dmy = UnpackDate(d);
        EXPECT_EQ(dmy.day, c.day);
        EXPECT_EQ(dmy.month, c.month);
        EXPECT_EQ(dmy.year, c.year);
    }
    EXPECT_EQ(UnpackDate(kBadDate).year, 0);
    // 2000 has a 29 February, so 1 March is two days after the 28th.
    EXPECT_EQ(PackDate(1, 3, 2000) - PackDate(28, 2, 2000), 2);
}

TEST(Dates, DayOfWeekAndNames) {
    // Weekdays count from Sunday = 0 to Saturday = 6, months from 1 to 12. Names outside these
    // ranges come back empty.
    EXPECT_EQ(DayOfWeek(0), 1);                      // 1 January 1900: Monday
    EXPECT_EQ(DayOfWeek(PackDate(1, 1, 1970)), 4);   // Thursday
    EXPECT_EQ(DayOfWeek(PackDate(21, 12, 1994)), 3); // Wednesday
    EXPECT_EQ(DayOfWeek(kBadDate), -1);
    EXPECT_EQ(DayOfWeekName(0), "Sunday");
    EXPECT_EQ(DayOfWeekName(6), "Saturday");
    EXPECT_EQ(DayOfWeekName(7), "");
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(0), "");
}

TEST(Dates, Pictures) {
    const TDate d = PackDate(5, 3, 2024); // a Tuesday
    // The length of a run picks the form: "m" gives 3 and "mm" gives 03, "www" gives Tue, and a
    // run longer than the name gives the whole name without padding. Other characters are copied.
    struct Case {
        const char* picture;
        const char* expected;
    } dates[] = {
        {"mm/dd/yy", "03/05/24"},
        {"yyyy", "2024"},
        {"dd", "05"},
        {"m/d/yy", "3/5/24"},
        {"www nnn dd ", "Tue Mar 05 "},
        {" yyyy", " 2024"},
        {"wwwwwwwwww", "Tuesday"},
        {"[x]", "[x]"},
    };
    for (const Case& c : dates)
        EXPECT_EQ(FormatDate(c.picture, d), c.expected) << c.picture;

    // "ii" is the 12-hour clock, where hours 0 and 12 both show as 12. "te" gives AM or PM, but an
    // "e" alone stays as it is.
    struct TimeCase {
        TTime time;
        const char* picture;
        const char* expected;
    } times[] = {
        {PackTime(13, 4, 5), "hh:mm:ss", "13:04:05"},
        {PackTime(13, 4, 5), "ii:mm te", "01:04 PM"},
        {PackTime(0, 30, 0), "ii:mm te", "12:30 AM"},
        {PackTime(12, 0, 0), "ii te", "12 PM"},
        {PackTime(9, 8, 7), "hh", "09"},
        {PackTime(9, 8, 7), "ss", "07"},
        {PackTime(9, 8, 7), "e", "e"},
    };
    for (const TimeCase& c : times)
        EXPECT_EQ(FormatTime(c.picture, c.time), c.expected) << c.picture;

    EXPECT_EQ(FormatSeconds("hh:mm:ss", 0), "00:00:00");
    EXPECT_EQ(FormatSeconds("hh:mm:ss", 3725), "01:02:05");
    // A length of time does not wrap at a day: 90061 = 25 * 3600 + 60 + 1. Hours may grow to three
    // digits, and a negative length shows as zero.
    EXPECT_EQ(FormatSeconds("hh:mm:ss", 90061), "25:01:01");
    EXPECT_EQ(FormatSeconds("hh:mm:ss", 360000), "100:00:00");
    EXPECT_EQ(FormatSeconds("hh:mm:ss", -5), "00:00:00");

    EXPECT_EQ(DatePicture(0), "mm/dd/yy");
    EXPECT_EQ(TimePicture(1), "hh:mm:ss");
    // A picture number out of range falls back to picture 0.
    EXPECT_EQ(DatePicture(99), DatePicture(0));
    EXPECT_EQ(TimePicture(-1), TimePicture(0));
}

TEST(Times, PackTime) {
    EXPECT_EQ(PackTime(0, 0, 0), 0);
    EXPECT_EQ(PackTime(23, 59, 59), 86399);
    // 24:00:00 is refused; the last valid time is 86399.
    EXPECT_EQ(PackTime(24, 0, 0), kBadTime);
    EXPECT_EQ(PackTime(1, 60, 0), kBadTime);
}

TEST(DateTimes, ArithmeticAndUnixSeconds) {
    const TDateTime newYear{PackDate(31, 12, 1999), PackTime(23, 59, 50)};
    // 23:59:50 plus 15 s passes midnight and leaves 5 s in the next day. Going back borrows a day
    // in the same way.
    EXPECT_EQ(AddSeconds(newYear, 15), (TDateTime{PackDate(1, 1, 2000), 5}));
    EXPECT_EQ(AddSeconds(newYear, -86400), (TDateTime{PackDate(30, 12, 1999), newYear.time}));
    EXPECT_EQ(AddSeconds({PackDate(1, 1, 2000), 5}, -15), newYear);

    const TDateTime later{PackDate(2, 1, 2000), PackTime(0, 0, 20)};
    EXPECT_EQ(SecondsBetween(newYear, later), 86430);
    TDateTimeDiff diff = DateTimeDiff(newYear, later);
    EXPECT_EQ(diff.days, 1);
    EXPECT_EQ(diff.seconds, 30);
    // Days and seconds carry the same sign, so the reversed difference is -1 day and -30 s, not -2
    // days and 86370 s.
    diff = DateTimeDiff(later, newYear);
    EXPECT_EQ(diff.days, -1);
    EXPECT_EQ(diff.seconds, -30);

    EXPECT_EQ(UnixSecondsOfUtc({kUnixEpochDate, 0}), 0);
    EXPECT_EQ(UnixSecondsOfUtc({PackDate(1, 1, 2000), 0}), 946684800);
    EXPECT_EQ(UnixSecondsOfUtc({PackDate(21, 12, 1994), PackTime(14, 3, 59)}), 788018639);
    EXPECT_EQ(UtcOfUnixSeconds(788018639),
              (TDateTime{PackDate(21, 12, 1994), PackTime(14, 3, 59)}));
    // One second before the epoch must round down to the day before, not towards zero.
    EXPECT_EQ(UtcOfUnixSeconds(-1), (TDateTime{PackDate(31, 12, 1969), 86399}));

    // Local time is the host's zone: a round trip holds, and it differs from UTC by whole
    // quarter hours of at most a day.
    const TDateTime noon{PackDate(15, 7, 2021), PackTime(12, 0, 0)};
    int64_t local = UnixSecondsOfLocal(noon);
    EXPECT_EQ(LocalOfUnixSeconds(local), noon);
    // East of Greenwich the offset is positive: at UTC+2 local noon is 10:00 UTC, which gives
    // 7200.
    int64_t offset = UnixSecondsOfUtc(noon) - local;
    EXPECT_EQ(offset % 900, 0);
    EXPECT_LE(offset < 0 ? -offset : offset, 86400);
}

TEST(DateTimes, NowIsConsistent) {
    TDateTime now = Now();
    EXPECT_GE(now.date, PackDate(1, 1, 2020));
    EXPECT_GE(now.time, 0);
    EXPECT_LT(now.time, kSecondsPerDay);
    // Today() is read after Now(), so midnight may fall between them and make the dates differ by
    // one.
    EXPECT_LE(Today() - now.date, 1);
}

TEST(CleanFileName, KeepsOnlyASafeLastComponent) {
    // Both kinds of slash end a directory part, and control bytes are dropped before the name is
    // judged, so a name made of escapes alone becomes noname.dat. A leading dot is kept, and 300
    // characters are cut to 255. The literal with control bytes is split because "\x01b" would be
    // read as one hex escape.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"FILE.ZIP", "FILE.ZIP"},
        {"Mixed Case.txt", "Mixed Case.txt"},
        {"../../etc/passwd", "passwd"},
        {"/etc/passwd", "passwd"},
        {"C:\\DL\\GAME.ARC", "GAME.ARC"},
        {"a\x01"
         "b\x7f"
         "c\n",
         "abc"},
        {"..", "noname.dat"},
        {".", "noname.dat"},
        {"dir/..", "noname.dat"},
        {"dir/", "noname.dat"},
        {"", "noname.dat"},
        {"\x1b\x1b", "noname.dat"},
        {".profile", ".profile"},
        {std::string(300, 'n'), std::string(255, 'n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanFileName(c.in), c.out) << c.in;
}

TEST(Tone, ReturnsAfterItsTimeWithOrWithoutASoundDevice) {
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    Tone(880, 40);
    Tone(0, 20);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    // The two tones ask for 60 ms together, the one with frequency 0 included. The lower limit
    // leaves 5 ms of slack, and the upper one is wide enough for a slow device.
    EXPECT_GE(ms, 55);
    EXPECT_LT(ms, 5000);
}

} // namespace
