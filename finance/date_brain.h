// One calendar date read from a date number typed in the current date format
// (Settings_Vars::fDate), moved by days or months and counted on three day
// bases. Civil dates only: nothing depends on the time zone or the clock.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class DateBrain {
  public:
    // No date; every operation on it refuses through the error protocol.
    DateBrain() = default;
    // Reads the date number in the current format. 0, a value that names no
    // calendar date and years outside 1..9999 leave the object without a
    // date and raise bError with a message (the caller sets the title).
    explicit DateBrain(double dateNumber);

    bool HasDate() const { return dateObj.has_value(); }

    // The date number in the current format ("M.DY": M + D/100 + Y/1e6).
    double DateValue() const;
    // "360": 360 Y + 30 M + D; "365": years of 365 days; any other basis:
    // days since 1 January 1970. Only differences on one basis mean anything.
    double DaysTotal(std::string_view basis) const;
    // Moves the date by the days, truncated toward zero; returns the date
    // text ("12,25,2019 3" in M.DY, weekday 1 Monday .. 7 Sunday), or "" and
    // an error when the result leaves the years 1..9999 (the date stays).
    std::string AddDays(double days);
    // Today's date in the local time zone.
    void CurrentDate();
    // As AddDays by whole months; a day the target month lacks becomes the
    // month's last day (31 August - 6 months is 28 or 29 February).
    std::string AddMonths(double months);
    // Days from start to this date on the 30/360 basis (day 31 counts as 30;
    // an end day 31 only when the start day is 30 or 31).
    double DeltaDays360(const DateBrain& start) const;

  private:
    bool Usable() const;
    std::string MoveTo(std::chrono::year_month_day moved);

    std::optional<std::chrono::year_month_day> dateObj;
};
