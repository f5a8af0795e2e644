// Date numbers, day counts and the g DATE and g ∆DYS keys. Expected dates,
// weekdays and day counts were worked out with Python's datetime.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "finance/date_bond_keys.h"
#include "finance/date_brain.h"
#include "support/engine_fixture.h"

namespace {

// NaN and infinity feed the refusal table: as a date they must give the format message, and as
// days the range message.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs the table-driven DATE and ∆DYS cases on one fixture; Reset lets a single test body start
// each table row from the fixture's state.
class DateTest : public EngineTest {
  protected:
    // A fresh machine for each row of a table.
    void Reset() {
        // Calling the fixture's SetUp again gives each row the starting state a separate test
        // would have.
        SetUp();
        // Each row compares the whole tape, so only the current case's printout may remain on it.
        tape.rows.clear();
    }
};

// One DATE key case: a date number in the given format, a day count, the moved date number
// expected in X, and the expected display text of date and weekday, where weekday 1 is Monday and
// 7 is Sunday.
struct DateMove {
    const char* rule;
    const char* format;
    double date;
    double days;
    double movedNumber;
    const char* text;
};

constexpr DateMove kDateMoves[] = {
    {"M.DY: a week after Christmas crosses the year", "M.DY", 12.252019, 7, 1.01202, "01,01,2020 3"},
    {"D.MY: the day comes before the month", "D.MY", 25.122019, 7, 1.01202, "01,01,2020 3"},
    {"Y.MD: the year comes first", "Y.MD", 2019.1225, 7, 2020.0101, "2020,01,01 3"},
    {"an unknown format reads as M.DY", "X.YZ", 12.252019, 7, 1.01202, "01,01,2020 3"},
    {"Sunday is weekday 7", "M.DY", 12.252019, 4, 12.292019, "12,29,2019 7"},
    {"days truncate toward zero: 2.9 is 2", "M.DY", 12.252019, 2.9, 12.272019, "12,27,2019 5"},
    {"days truncate toward zero: -2.9 is -2", "M.DY", 12.252019, -2.9, 12.232019, "12,23,2019 1"},
    {"0 days keeps the date and shows it", "M.DY", 12.252019, 0, 12.252019, "12,25,2019 3"},
    {"the seventh decimal rounds: 12.2520196 is 25 December 2020", "M.DY", 12.2520196, 0, 12.25202,
     "12,25,2020 5"},
    {"M.DY: digits past the sixth decimal round down", "M.DY", 12.25201949, 0, 12.252019, "12,25,2019 3"},
    {"D.MY: the seventh decimal rounds: 25.1220196 is 25 December 2020", "D.MY", 25.1220196, 0, 25.12202,
     "25,12,2020 5"},
    {"Y.MD: the fifth decimal rounds: 2019.12256 is the 26th", "Y.MD", 2019.12256, 0, 2019.1226,
     "2019,12,26 4"},
    {"Y.MD: digits past the fourth decimal round down", "Y.MD", 2019.122549, 0, 2019.1225, "2019,12,25 3"},
    {"a year's trailing zero need not be typed", "M.DY", 1.01202, 0, 1.01202, "01,01,2020 3"},
    {"Y.MD: a day's trailing zero need not be typed", "Y.MD", 2020.101, 0, 2020.101, "2020,10,10 6"},
    {"a leap year has 29 February", "M.DY", 2.282020, 1, 2.29202, "02,29,2020 6"},
    {"a common year goes on to 1 March", "M.DY", 2.282019, 1, 3.012019, "03,01,2019 5"},
    {"1900 is a common year", "M.DY", 2.2819, 1, 3.0119, "03,01,1900 4"},
    {"2000 is a leap year", "D.MY", 28.022, 1, 29.022, "29,02,2000 2"},
    {"a month's last day rolls into the next month", "M.DY", 1.312019, 1, 2.012019, "02,01,2019 5"},
    {"back to the first day of year 1", "M.DY", 1.01202, -737424, 1.010001, "01,01,0001 1"},
    {"on to the last day of year 9999", "Y.MD", 9999.123, 1, 9999.1231, "9999,12,31 5"},
    {"far ahead", "M.DY", 12.252019, 100000, 10.092293, "10,09,2293 1"},
};

// DATE drops the stack: X gets the moved date, LAST X (Stk[0]) gets the day count, Y gets the old
// Z (30), and Z and T both get the old T (40).
TEST_F(DateTest, DateKeyMovesTheDateInYByTheDaysInX) {
    for (const DateMove& c : kDateMoves) {
        SCOPED_TRACE(c.rule);
        Reset();
        // Printing is on so that the key's single tape row can be compared.
        Global_Variables::bPrint = true;
        Settings_Vars::fDate = c.format;
        // LAST X starts at 5 so the test can see the key overwrite it with the days.
        Calculator::Stk[0] = 5;
        SetStack(c.days, c.date, 30, 40);
        Calculator::Key4316();
        EXPECT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        // Moved dates are decimal fractions, so they are compared within a few units in the last
        // place.
        EXPECT_DOUBLE_EQ(Calculator::Stk[1], c.movedNumber);
        EXPECT_EQ(Calculator::Stk[0], c.days);
        EXPECT_EQ(Calculator::Stk[2], 30);
        EXPECT_EQ(Calculator::Stk[3], 40);
        EXPECT_EQ(Calculator::Stk[4], 40);
        EXPECT_EQ(Calculator::dspLine, c.text);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ DATE ] =", c.text}}));
        // The key sets its error title even when nothing fails, so the title is present after a
        // successful move.
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'DATE' calculation");
        EXPECT_TRUE(Calculator::bLift);
    }
}

// With bEdit set, the number being typed in X (7 days) is printed on its own row with an empty
// label before the result, and the entry then ends.
TEST_F(DateTest, DateKeyPrintsTheTypedDaysFirst) {
    Global_Variables::bPrint = true;
    SetStack(7, 12.252019);
    Calculator::bEdit = true;
    Calculator::Key4316();
    EXPECT_EQ(tape.rows,
              (std::vector<TapeRow>{{"", Global_Methods::Display(7)}, {"[ DATE ] =", "01,01,2020 3"}}));
    EXPECT_FALSE(Calculator::bEdit);
}

// One input the DATE key must refuse, with the exact message expected.
struct RefusedDate {
    const char* rule;
    const char* format;
    double date;
    double days;
    const char* message;
};

// The format message names the format in use, and the range message covers moved dates outside
// years 1 to 9999.
constexpr const char* kNotMDY = "Not a calendar date in the M.DY format";
constexpr const char* kOutOfRange = "Date out of range (years 1 to 9999)";

// Rounding happens before the calendar check: 31.1299999999 rounds to 31.130000, which is month
// 13, and 2019.043051 rounds to 2019.0431, which is 31 April. Zero gets its own message rather
// than the format one. A count of -737425 is one day before 1 January 0001, the earliest date the
// move table reaches.
constexpr RefusedDate kRefusedDates[] = {
    {"date number 0 names no date", "M.DY", 0, 7, "Date number 0 names no date"},
    {"month 13", "M.DY", 13.01202, 7, kNotMDY},
    {"30 February", "M.DY", 2.30202, 7, kNotMDY},
    {"29 February of a common year", "M.DY", 2.292019, 7, kNotMDY},
    {"day 0", "M.DY", 1.00202, 7, kNotMDY},
    {"year 0", "M.DY", 1.01, 7, kNotMDY},
    {"a negative month", "M.DY", -12.252019, 7, kNotMDY},
    {"a number far too large", "M.DY", 1.0e20, 7, kNotMDY},
    {"not a number", "M.DY", kNaN, 7, kNotMDY},
    {"infinity", "M.DY", kInf, 7, kNotMDY},
    {"D.MY: month 13", "D.MY", 1.13202, 7, "Not a calendar date in the D.MY format"},
    {"Y.MD: 31 April", "Y.MD", 2020.0431, 7, "Not a calendar date in the Y.MD format"},
    {"Y.MD: year 10000", "Y.MD", 10000.0101, 7, "Not a calendar date in the Y.MD format"},
    {"Y.MD: rounding the day up gives 31 April", "Y.MD", 2019.043051, 7,
     "Not a calendar date in the Y.MD format"},
    {"D.MY: rounding carries into month 13", "D.MY", 31.1299999999, 7,
     "Not a calendar date in the D.MY format"},
    {"a move past year 9999", "M.DY", 12.252019, 2914642, kOutOfRange},
    {"a move before year 1", "M.DY", 1.01202, -737425, kOutOfRange},
    {"days too large for any date", "M.DY", 12.252019, 1.0e300, kOutOfRange},
    {"infinite days", "M.DY", 12.252019, -kInf, kOutOfRange},
    {"days not a number", "M.DY", 12.252019, kNaN, kOutOfRange},
};

// A refusal leaves every stack cell, the open entry and the display as they were, and only the
// typed days reach the tape.
TEST_F(DateTest, DateKeyRefusesWhatNamesNoDateAndChangesNothing) {
    for (const RefusedDate& c : kRefusedDates) {
        SCOPED_TRACE(c.rule);
        Reset();
        Global_Variables::bPrint = true;
        Settings_Vars::fDate = c.format;
        Calculator::Stk[0] = 5;
        SetStack(c.days, c.date, 30, 40);
        // An open entry and a display text let the test show that a refusal keeps both.
        Calculator::bEdit = true;
        Calculator::dspLine = "typed";
        // Snapshot of every cell, LAST X included, to compare with after the key.
        const auto before = Calculator::Stk;
        Calculator::Key4316();
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'DATE' calculation");
        EXPECT_EQ(Global_Variables::errMsg, c.message);
        for (size_t i = 0; i < before.size(); ++i) {
            // NaN never equals itself, so a cell that held NaN before must still hold NaN instead
            // of matching by equality.
            EXPECT_TRUE(Calculator::Stk[i] == before[i] ||
                        (std::isnan(before[i]) && std::isnan(Calculator::Stk[i])))
                << "cell " << i;
        }
        EXPECT_TRUE(Calculator::bEdit);
        EXPECT_EQ(Calculator::dspLine, "typed");
        // The typed days are printed before the date is checked, so they appear even when the key
        // refuses.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(c.days)}}));
    }
}

// One ∆DYS case: start and end date numbers in M.DY, with the expected actual count and the
// expected 30/360 count.
struct DayCount {
    const char* rule;
    double start;
    double end;
    double actual;
    double days360;
};

// 30/360 counts 360 per year, 30 per month and the difference of days, after a start day 31
// becomes 30; an end day 31 becomes 30 only when the start day is then 30. So 28 Feb to 31 Mar
// 2019 is 30 + 31 - 28 = 33, while 30 Jan to 31 Jan is 0. The end of February gets no special
// case: 28 Feb to 1 Mar 2020 is 30 + 1 - 28 = 3.
constexpr DayCount kDayCounts[] = {
    {"a leap February counts 29 days", 1.01202, 3.01202, 60, 60},
    {"both days 31 count as 30", 5.312019, 7.312019, 61, 60},
    {"day 30 to day 31 is no day on 30/360", 1.302019, 1.312019, 1, 0},
    {"an end day 31 stays after a start below 30", 2.282019, 3.312019, 31, 33},
    {"an end day 31 stays after a start of 29", 4.292019, 5.312019, 32, 32},
    {"no rule for the end of February", 2.28202, 3.01202, 2, 3},
    {"a start on the 31st counts as the 30th", 1.312019, 2.282019, 28, 28},
    {"the 31st to the 31st counts both as the 30th", 1.312019, 3.312019, 59, 60},
    {"after the end of a leap February the 31st stays", 2.29202, 3.31202, 31, 32},
    {"across the year end", 12.312019, 1.01202, 1, 1},
    {"half a year is 181 days wherever the program runs", 1.012019, 7.012019, 181, 180},
    {"two centuries", 1.0119, 1.0121, 73049, 72000},
    {"an earlier end gives negative counts", 7.312019, 5.312019, -61, -60},
};

// SetStack puts the end date in X and the start date in Y. The key replaces them with the actual
// count in X and the 30/360 count in Y, keeps Z and T, and stores the end date in LAST X.
TEST_F(DateTest, DaysKeyCountsActualAnd360Days) {
    for (const DayCount& c : kDayCounts) {
        SCOPED_TRACE(c.rule);
        Reset();
        Global_Variables::bPrint = true;
        Calculator::Stk[0] = 5;
        SetStack(c.end, c.start, 30, 40);
        Calculator::Key4326();
        EXPECT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_EQ(Calculator::Stk[1], c.actual);
        EXPECT_EQ(Calculator::Stk[2], c.days360);
        EXPECT_EQ(Calculator::Stk[0], c.end);
        EXPECT_EQ(Calculator::Stk[3], 30);
        EXPECT_EQ(Calculator::Stk[4], 40);
        // The 30/360 count is printed before the actual count.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ ∆DYS ]₃₆₀ =", Global_Methods::Display(c.days360)},
                                                   {"[ ∆DYS ]₃₆₅ =", Global_Methods::Display(c.actual)}}));
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: '∆DYS' calculation");
    }
}

// As with DATE, a typed end date is printed first, then the entry ends and the stack lift is
// enabled.
TEST_F(DateTest, DaysKeyPrintsTheTypedEndDateFirst) {
    Global_Variables::bPrint = true;
    SetStack(3.01202, 1.01202);
    Calculator::bEdit = true;
    Calculator::Key4326();
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(3.01202)},
                                               {"[ ∆DYS ]₃₆₀ =", Global_Methods::Display(60)},
                                               {"[ ∆DYS ]₃₆₅ =", Global_Methods::Display(60)}}));
    EXPECT_FALSE(Calculator::bEdit);
    EXPECT_TRUE(Calculator::bLift);
}

// If either date fails, the key refuses. No stack cell changes, LAST X included, and the entry
// stays open.
TEST_F(DateTest, DaysKeyRefusesEitherDateAndKeepsLastX) {
    const struct {
        const char* rule;
        double start;
        double end;
        const char* message;
    } cases[] = {
        {"a start of 0", 0, 3.01202, "Date number 0 names no date"},
        {"an end of 0", 1.01202, 0, "Date number 0 names no date"},
        {"an end in month 13", 1.01202, 13.01202, kNotMDY},
        {"a start on 31 April", 4.312019, 5.012019, kNotMDY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Reset();
        Calculator::Stk[0] = 5;
        SetStack(c.end, c.start, 30, 40);
        Calculator::bEdit = true;
        const auto before = Calculator::Stk;
        Calculator::Key4326();
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: '∆DYS' calculation");
        EXPECT_EQ(Global_Variables::errMsg, c.message);
        EXPECT_EQ(Calculator::Stk, before);
        EXPECT_TRUE(Calculator::bEdit);
    }
}

// AddMonths returns the display text of the moved date. A day past the end of the target month
// falls back to that month's last day, while whole years (-48 months) keep 29 February when the
// target year is a leap year.
TEST_F(DateTest, MonthsClampToTheTargetMonthsLastDay) {
    const struct {
        const char* rule;
        double date;
        double months;
        const char* text;
    } cases[] = {
        {"31 August back 6 months is 29 February in a leap year", 8.31202, -6, "02,29,2020 6"},
        {"31 August back 6 months is 28 February in a common year", 8.312019, -6, "02,28,2019 4"},
        {"31 March on 1 month is 30 April", 3.312019, 1, "04,30,2019 2"},
        {"months truncate toward zero", 3.312019, 1.9, "04,30,2019 2"},
        {"whole years keep the day", 2.292020, -12 * 4, "02,29,2016 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The date numbers here are read as M.DY, the format the fixture leaves in place in the
        // other tests that set none.
        DateBrain date(c.date);
        EXPECT_EQ(date.AddMonths(c.months), c.text);
        EXPECT_FALSE(Global_Variables::bError);
    }
}

TEST_F(DateTest, DayNumbersOnEachBasis) {
    const DateBrain may31(5.312019);
    // The "360" basis is 360 times the year, plus 30 times the month, plus the day.
    EXPECT_EQ(may31.DaysTotal("360"), 360 * 2019 + 30 * 5 + 31);
    // The "365" basis has no leap day: it is 365 per year, plus the days of the earlier months
    // (120 for January to April), plus the day.
    EXPECT_EQ(may31.DaysTotal("365"), 365 * 2019 + 120 + 31);
    // ACT counts actual days from 1 January 1970, which is day 0.
    EXPECT_EQ(DateBrain(1.01197).DaysTotal("ACT"), 0);
    EXPECT_EQ(DateBrain(12.311969).DaysTotal("ACT"), -1);
    // Any other text counts like ACT: 1 March 2020 is 18262 days to 1 January 2020, plus 31, plus
    // 29, giving 18322.
    EXPECT_EQ(DateBrain(3.01202).DaysTotal("any other text"), 18322);
    EXPECT_FALSE(Global_Variables::bError);
}

// Fourteen hours either side of UTC are 28 hours apart: the local dates
// differ by one or two days whatever the time of day.
TEST_F(DateTest, CurrentDateIsTheLocalDate) {
    // Later setenv calls may overwrite the text that getenv points to, so it is copied before the
    // zone changes.
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    // Reads today's ACT day number with TZ set to the given zone; tzset makes the C library take
    // up the new value.
    const auto today = [](const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
        DateBrain date;
        date.CurrentDate();
        return date.DaysTotal("ACT");
    };
    // In POSIX TZ syntax the offset counts hours west of UTC, so AHEAD-14 is fourteen hours ahead
    // of UTC and BEHIND+14 fourteen behind.
    const double ahead = today("AHEAD-14");
    const double behind = today("BEHIND+14");
    // The process zone is restored, or removed if it was unset, so later tests see the original
    // local time.
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_GE(ahead - behind, 1);
    EXPECT_LE(ahead - behind, 2);
    EXPECT_FALSE(Global_Variables::bError);
}

// A default DateBrain holds no date, so each use sets the error flag and returns an empty text or
// 0.
TEST_F(DateTest, ADateWithoutValueRefusesEveryUse) {
    DateBrain none;
    EXPECT_EQ(none.AddDays(1), "");
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errMsg, "Date number 0 names no date");
    // The flag is cleared between calls so that each call has to set it again by itself.
    Global_Variables::bError = false;
    EXPECT_EQ(none.DaysTotal("ACT"), 0);
    EXPECT_TRUE(Global_Variables::bError);
    Global_Variables::bError = false;
    // A date without value also refuses when passed as the argument, not only when used as the
    // object.
    EXPECT_EQ(DateBrain(1.01202).DeltaDays360(none), 0);
    EXPECT_TRUE(Global_Variables::bError);
}

} // namespace
