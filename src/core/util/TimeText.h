#pragma once
// The system's time formats: zero-padded numbers, "YYYY-MM-DD hh:mm:ss" texts and the platform's
// Unix times. A DateTime is a plain calendar time with no zone; wherever "now" matters the caller
// passes it in (LocalNow() or ChinaNow() in the program, a fixed value in tests).
//
// Unix times count from a base of 1970-01-01 08:00:00 when `beijing` is true (the default), from
// 1970-01-01 00:00:00 otherwise. Counting from ChinaNow() with the default base gives true Unix time
// on any machine; counting from LocalNow() does so only on a machine in the UTC+8 zone.
#include <cstdint>
#include <string>

namespace shangque {

struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const DateTime&) const = default;
};

// The machine's local clock.
DateTime LocalNow();
// The current time as seen in China (UTC+8), whatever the machine's zone.
DateTime ChinaNow();

// Decimal text of exactly `width` characters: "0"s in front when shorter, the last `width`
// characters when longer (ZeroPad(2017, 2) == "17"). Width 0 or less gives "".
std::string ZeroPad(long long number, int width);

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar); negative before it.
long long DaysFromCivil(long long year, unsigned month, unsigned day);

// "YYYY-MM-DD hh:mm:ss".
std::string FormatDateTime(const DateTime& time);

// Whole seconds from the base to `time` (milliseconds of `time` are ignored).
long long UnixTimeNumber(const DateTime& time, bool beijing = true);

// "Now" as a Unix number: seconds × 1000 plus the millisecond of `now` when `milliseconds`,
// else whole seconds.
long long UnixTimeNumberNow(const DateTime& now, bool milliseconds = true, bool beijing = true);

// "Now" as text: the seconds from the default base followed by the millisecond as three digits,
// padded with "0" to 13 characters; with tenDigits cut (or padded) to 10 characters, i.e. seconds.
std::string UnixTimeText(const DateTime& now, bool tenDigits = false);

// The calendar time `timestamp` seconds after the base; a timestamp above 9 999 999 999 is taken
// as milliseconds (divided by 1000, rounded down).
DateTime UnixToTime(long long timestamp, bool beijing = true);

} // namespace shangque
