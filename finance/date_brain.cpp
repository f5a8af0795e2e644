/*
 * Reads a date number typed in the current date format, stores it as a std::chrono civil date, and
 * moves and counts that date. The constructor splits the number's fixed-point text into three
 * integer fields and keeps the date only if it is a real calendar date. Every later method first
 * checks through Usable that a date is held, and refuses through the error protocol when it is
 * not. MoveTo is the single place where AddDays and AddMonths store a result, and it does so only
 * when the year stays within 1..9999.
 */
#include "date_brain.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"

using namespace std::chrono;

namespace {

enum class Layout { MonthDayYear, DayMonthYear, YearMonthDay };

// Any text but "D.MY" and "Y.MD" reads as "M.DY".
Layout CurrentLayout() {
    // Settings_Vars::fDate is read on each call, so a change of format takes effect on the next
    // read or output without rebuilding the object.
    if (Settings_Vars::fDate == "D.MY") {
        return Layout::DayMonthYear;
    }
    if (Settings_Vars::fDate == "Y.MD") {
        return Layout::YearMonthDay;
    }
    return Layout::MonthDayYear;
}

const char* LayoutName(Layout layout) {
    switch (layout) {
    case Layout::DayMonthYear:
        return "D.MY";
    case Layout::YearMonthDay:
        return "Y.MD";
    case Layout::MonthDayYear:
        break;
    }
    return "M.DY";
}

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
// More days or months than the years 1..9999 span: the move cannot end in range.
constexpr double kMaxDays = 4.0e6;
constexpr double kMaxMonths = 130000.0;

const std::string kNoDate = "Date number 0 names no date";
const std::string kOutOfRange = "Date out of range (years 1 to 9999)";

std::string NotADate(Layout layout) {
    return std::string("Not a calendar date in the ") + LayoutName(layout) + " format";
}

// A year outside 1..9999 is refused even when std::chrono accepts it.
bool YearInRange(const year_month_day& date) {
    const int y = static_cast<int>(date.year());
    return date.ok() && y >= kFirstYear && y <= kLastYear;
}

// A field of the date number's text; nullopt when it is not a whole number.
std::optional<int> Field(std::string_view text) {
    // from_chars rejects an empty field and any trailing text, so a field cut short by substr
    // yields nullopt rather than 0.
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string Padded(int value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

} // namespace

DateBrain::DateBrain(double dateNumber) {
    // A zero is refused with its own message before any parsing.
    if (dateNumber == 0) {
        Global_Methods::RaiseErrorMessage(kNoDate);
        return;
    }
    const Layout layout = CurrentLayout();
    // No field before the point holds more than four digits.
    if (!std::isfinite(dateNumber) || std::fabs(dateNumber) >= 1.0e5) {
        Global_Methods::RaiseErrorMessage(NotADate(layout));
        return;
    }
    // The typed digits, rounded to the decimals the format holds, so trailing
    // zeros of a year or day need not be typed.
    const int decimals = layout == Layout::YearMonthDay ? 4 : 6;
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dateNumber,
                                       std::chars_format::fixed, decimals);
    const std::string_view text(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
    // Fixed notation with at least four decimals always writes a point, so point is found. A
    // negative number gives a negative first field, which the range test below refuses.
    const size_t point = text.find('.');
    const std::string_view decimalsText = text.substr(point + 1);
    const auto first = Field(text.substr(0, point));
    const auto second = Field(decimalsText.substr(0, 2));
    const auto third = Field(decimalsText.substr(2));
    if (!first || !second || !third) {
        Global_Methods::RaiseErrorMessage(NotADate(layout));
        return;
    }
    int y = 0;
    int m = 0;
    int d = 0;
    switch (layout) {
    case Layout::MonthDayYear:
        m = *first, d = *second, y = *third;
        break;
    case Layout::DayMonthYear:
        d = *first, m = *second, y = *third;
        break;
    case Layout::YearMonthDay:
        y = *first, m = *second, d = *third;
        break;
    }
    // The ranges are tested before the unsigned casts, so a negative field cannot wrap into a
    // large month or day.
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < kFirstYear || y > kLastYear) {
        Global_Methods::RaiseErrorMessage(NotADate(layout));
        return;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // This catches days the month lacks: 2.302019 reads as 30 February 2019 and is refused.
    if (!date.ok()) {
        Global_Methods::RaiseErrorMessage(NotADate(layout));
        return;
    }
    dateObj = date;
}

bool DateBrain::Usable() const {
    if (!dateObj) {
        Global_Methods::RaiseErrorMessage(kNoDate);
        return false;
    }
    return true;
}

double DateBrain::DateValue() const {
    if (!Usable()) {
        return 0;
    }
    const double y = static_cast<int>(dateObj->year());
    const double m = static_cast<unsigned>(dateObj->month());
    const double d = static_cast<unsigned>(dateObj->day());
    switch (CurrentLayout()) {
    case Layout::DayMonthYear:
        // 25 December 2019 gives 25 + 0.12 + 0.002019 = 25.122019.
        return d + m / 100 + y / 1000000;
    case Layout::YearMonthDay:
        return y + m / 100 + d / 10000;
    case Layout::MonthDayYear:
        break;
    }
    return m + d / 100 + y / 1000000;
}

double DateBrain::DaysTotal(std::string_view basis) const {
    if (!Usable()) {
        return 0;
    }
    const double y = static_cast<int>(dateObj->year());
    const unsigned m = static_cast<unsigned>(dateObj->month());
    const double d = static_cast<unsigned>(dateObj->day());
    if (basis == "360") {
        // Every month counts as 30 days and every year as 360.
        return 360 * y + 30 * m + d;
    }
    if (basis == "365") {
        static constexpr std::array<int, 12> kDaysBefore{0,   31,  59,  90,  120, 151,
                                                         181, 212, 243, 273, 304, 334};
        // The table holds the days before each month in a non-leap year, so 29 February and 1
        // March count as the same day.
        return 365 * y + kDaysBefore[m - 1] + d;
    }
    return static_cast<double>(sys_days{*dateObj}.time_since_epoch().count());
}

std::string DateBrain::MoveTo(year_month_day moved) {
    // On a refusal dateObj keeps its old value.
    if (!YearInRange(moved)) {
        Global_Methods::RaiseErrorMessage(kOutOfRange);
        return "";
    }
    dateObj = moved;
    const std::string y = Padded(static_cast<int>(moved.year()), 4);
    const std::string m = Padded(static_cast<int>(static_cast<unsigned>(moved.month())), 2);
    const std::string d = Padded(static_cast<int>(static_cast<unsigned>(moved.day())), 2);
    // iso_encoding numbers the days 1 (Monday) to 7 (Sunday).
    const std::string weekday = std::to_string(std::chrono::weekday{sys_days{moved}}.iso_encoding());
    switch (CurrentLayout()) {
    case Layout::DayMonthYear:
        return d + "," + m + "," + y + " " + weekday;
    case Layout::YearMonthDay:
        return y + "," + m + "," + d + " " + weekday;
    case Layout::MonthDayYear:
        break;
    }
    return m + "," + d + "," + y + " " + weekday;
}

std::string DateBrain::AddDays(double days) {
    if (!Usable()) {
        return "";
    }
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays) {
        Global_Methods::RaiseErrorMessage(kOutOfRange);
        return "";
    }
    // Truncation works toward zero: 2.9 moves two days forward, and -2.9 moves two days back.
    const auto whole = static_cast<int64_t>(std::trunc(days));
    return MoveTo(year_month_day{sys_days{*dateObj} + std::chrono::days{whole}});
}

void DateBrain::CurrentDate() {
    // The date on the user's own calendar, in the local time zone.
    const std::time_t now = std::time(nullptr);
    // When localtime fails, the date is taken from the system clock, which is in UTC.
    if (const std::tm* local = std::localtime(&now); local != nullptr) {
        dateObj = year{local->tm_year + 1900} / month{static_cast<unsigned>(local->tm_mon + 1)} /
                  day{static_cast<unsigned>(local->tm_mday)};
        return;
    }
    dateObj = year_month_day{floor<std::chrono::days>(system_clock::now())};
}

std::string DateBrain::AddMonths(double months) {
    if (!Usable()) {
        return "";
    }
    if (!std::isfinite(months) || std::fabs(months) > kMaxMonths) {
        Global_Methods::RaiseErrorMessage(kOutOfRange);
        return "";
    }
    const auto whole = static_cast<int64_t>(std::trunc(months));
    // Months are added to the year and month alone. The day is reattached afterward, so 31 August
    // plus 6 months first forms 31 February, which is then clamped to the month's last day.
    const year_month target = dateObj->year() / dateObj->month() + std::chrono::months{whole};
    year_month_day moved = target / dateObj->day();
    if (!moved.ok()) {
        moved = year_month_day{target / last};
    }
    return MoveTo(moved);
}

double DateBrain::DeltaDays360(const DateBrain& start) const {
    if (!start.Usable() || !Usable()) {
        return 0;
    }
    const auto dayOf = [](const year_month_day& date) { return static_cast<unsigned>(date.day()); };
    const unsigned d1 = dayOf(*start.dateObj);
    const unsigned d2 = dayOf(*dateObj);
    // From 30 January to 31 March, the end day becomes 30, giving (90 + 30) - (30 + 30) = 60. From
    // 15 January to 31 March, the end day stays 31, giving (90 + 31) - (30 + 15) = 76.
    const double startDay = d1 == 31 ? 30 : d1;
    const double endDay = (d2 == 31 && d1 >= 30) ? 30 : d2;
    const auto serial = [](const year_month_day& date, double dayNumber) {
        return 360.0 * static_cast<int>(date.year()) + 30.0 * static_cast<unsigned>(date.month()) + dayNumber;
    };
    return serial(*dateObj, endDay) - serial(*start.dateObj, startDay);
}
