/*
 * Converts between DateTime fields and second counts with whole-day integer arithmetic on the
 * proleptic Gregorian calendar. Counting goes from DateTime through SecondsOfCivil (via
 * DaysFromCivil), minus the base offset. The reverse adds the offset and splits the count with
 * CivilFromSeconds, which inverts DaysFromCivil. ChinaNow builds on UnixToTime from the system
 * clock, so it does not depend on the machine's zone, while LocalNow reads that zone through
 * localtime_r.
 */
#include "util/TimeText.h"

#include <chrono>
#include <ctime>

namespace shangque {

namespace {

constexpr long long kSecondsPerDay = 86'400;
constexpr long long kBeijingOffset = 8 * 3600;

DateTime CivilFromSeconds(long long seconds)
{
    // Floors toward negative infinity: -1 second gives days -1 and rest 86399, i.e. 23:59:59 of
    // the day before the epoch.
    long long days = seconds / kSecondsPerDay;
    long long rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    // From here the day count is rebased so that years start on 1 March, which puts the leap day
    // last. 146097 is the number of days in 400 Gregorian years, and era is a floored division by
    // it.
    days += 719'468;
    const long long era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    DateTime t;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 sit at the end of the March-based year, so they belong to the next civil
    // year.
    t.year = static_cast<int>(static_cast<long long>(yearOfEra) + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

long long SecondsOfCivil(const DateTime& t)
{
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * kSecondsPerDay
        + t.hour * 3600LL + t.minute * 60LL + t.second;
}

long long BaseOffset(bool beijing)
{
    return beijing ? kBeijingOffset : 0;
}

} // namespace

long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Worked example for the epoch day: year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and
    // dayOfEra 135080. Then 4 × 146097 + 135080 = 719468, and the final subtraction gives 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<long long>(dayOfEra) - 719'468;
}

DateTime LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&seconds, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Normalised so that a negative epoch count still yields 0 to 999.
    t.millisecond = static_cast<int>((ms % 1000 + 1000) % 1000);
    return t;
}

DateTime ChinaNow()
{
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    long long seconds = ms / 1000;
    long long millis = ms % 1000;
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    DateTime t = UnixToTime(seconds, true);
    t.millisecond = static_cast<int>(millis);
    return t;
}

std::string ZeroPad(long long number, int width)
{
    if (width <= 0)
        return {};
    const std::string digits = std::to_string(number);
    const auto w = static_cast<std::size_t>(width);
    if (digits.size() >= w)
        return digits.substr(digits.size() - w);
    return std::string(w - digits.size(), '0') + digits;
}

std::string FormatDateTime(const DateTime& time)
{
    return ZeroPad(time.year, 4) + "-" + ZeroPad(time.month, 2) + "-" + ZeroPad(time.day, 2) + " "
        + ZeroPad(time.hour, 2) + ":" + ZeroPad(time.minute, 2) + ":" + ZeroPad(time.second, 2);
}

long long UnixTimeNumber(const DateTime& time, bool beijing)
{
    // With the beijing base, 08:00:00 on the epoch day gives 28800 - 28800 = 0.
    return SecondsOfCivil(time) - BaseOffset(beijing);
}

long long UnixTimeNumberNow(const DateTime& now, bool milliseconds, bool beijing)
{
    const long long seconds = UnixTimeNumber(now, beijing);
    return milliseconds ? seconds * 1000 + now.millisecond : seconds;
}

std::string UnixTimeText(const DateTime& now, bool tenDigits)
{
    // Always counts from the beijing base. A ten-digit seconds count plus three millisecond digits
    // is exactly 13 characters, and tenDigits then cuts off the milliseconds.
    std::string text = std::to_string(UnixTimeNumber(now, true)) + ZeroPad(now.millisecond, 3);
    const std::size_t width = tenDigits ? 10 : 13;
    if (text.size() > width && tenDigits)
        text.resize(width);
    if (text.size() < width)
        text.append(width - text.size(), '0');
    return text;
}

DateTime UnixToTime(long long timestamp, bool beijing)
{
    // Values of eleven or more digits are read as milliseconds; smaller values stay seconds.
    if (timestamp > 9'999'999'999LL)
        timestamp /= 1000;
    return CivilFromSeconds(timestamp + BaseOffset(beijing));
}

} // namespace shangque
