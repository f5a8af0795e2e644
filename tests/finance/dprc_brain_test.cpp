// The depreciation keys f SL, f SOYD and f DB and the schedules. Expected
// amounts are worked by hand (or, for the 999-year declining balance, by a
// Python loop that rounds half away from zero at two decimals).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/tvm_brain.h"
#include "finance/dprc_brain.h"
#include "finance/dprc_keys.h"
#include "support/engine_fixture.h"

namespace {

// Selects which depreciation key a table row presses.
enum class Method { SL, SOYD, DB };

// Key4223, Key4224 and Key4225 are the SL, SOYD and DB keys, in that order.
void Press(Method method) {
    switch (method) {
    case Method::SL:
        Calculator::Key4223();
        break;
    case Method::SOYD:
        Calculator::Key4224();
        break;
    case Method::DB:
        Calculator::Key4225();
        break;
    }
}

// Gives the method's name as used in tape labels and error titles; the DB case breaks out of the
// switch so that every path returns a text.
const char* Name(Method method) {
    switch (method) {
    case Method::SL:
        return "SL";
    case Method::SOYD:
        return "SOYD";
    case Method::DB:
        break;
    }
    return "DB";
}

class DepreciationTest : public EngineTest {
  protected:
    // As in the date tests, each row restarts from the fixture's state with an empty tape.
    void Reset() {
        SetUp();
        tape.rows.clear();
    }
    // Basis PV, salvage FV, life n, factor i; LAST X and the stack marked.
    static void SetAsset(double basis, double salvage, double life, double factor, double year) {
        // The factor in xI is a percentage of the straight-line rate: 200 over a life of 5 takes
        // 40% of the book value each year.
        Calculator::Fin->PV = basis;
        Calculator::Fin->FV = salvage;
        Calculator::Fin->N = life;
        Calculator::Fin->xI = factor;
        // LAST X is set to 5 so tests can see whether a key changes it. The year goes to X, with
        // 20, 30 and 40 in Y, Z and T.
        Calculator::Stk[0] = 5;
        SetStack(year, 20, 30, 40);
    }
};

// One key case: the display decimals used for rounding, the asset registers, the year in X, and
// the expected depreciation and remaining depreciable value (RDV).
struct YearCase {
    const char* rule;
    Method method;
    int64_t decimals;
    double basis;
    double salvage;
    double life;
    double factor;
    double year;
    double depreciation;
    double remaining;
};

constexpr YearCase kYears[] = {
    {"SL: a fractional life, first year", Method::SL, 2, 1000, 0, 2.5, 0, 1, 400, 600},
    {"SL: a fractional life, second year", Method::SL, 2, 1000, 0, 2.5, 0, 2, 400, 200},
    {"SL: the last, partial year takes the remainder", Method::SL, 2, 1000, 0, 2.5, 0, 3, 200, 0},
    {"SL: a year after the life gives 0", Method::SL, 2, 1000, 0, 2.5, 0, 4, 0, 0},
    {"SL: amounts round to the decimals shown", Method::SL, 0, 1000, 0, 3, 0, 2, 333, 334},
    {"SL: the last year absorbs the rounding", Method::SL, 0, 1000, 0, 3, 0, 3, 334, 0},
    {"SL: the salvage value is kept", Method::SL, 2, 1000, 100, 3, 0, 1, 300, 600},
    {"SOYD: first year", Method::SOYD, 2, 1500, 0, 5, 0, 1, 500, 1000},
    {"SOYD: third year", Method::SOYD, 2, 1500, 0, 5, 0, 3, 300, 300},
    {"SOYD: last year", Method::SOYD, 2, 1500, 0, 5, 0, 5, 100, 0},
    {"SOYD: a fractional life counts its fraction, first year", Method::SOYD, 2, 900, 0, 2.5, 0, 1, 500, 400},
    {"SOYD: a fractional life, second year", Method::SOYD, 2, 900, 0, 2.5, 0, 2, 300, 100},
    {"SOYD: a fractional life, last year", Method::SOYD, 2, 900, 0, 2.5, 0, 3, 100, 0},
    {"DB: double declining, first year", Method::DB, 2, 1000, 100, 5, 200, 1, 400, 500},
    {"DB: double declining, fourth year", Method::DB, 2, 1000, 100, 5, 200, 4, 86.4, 29.6},
    {"DB: double declining, last year takes the remainder", Method::DB, 2, 1000, 100, 5, 200, 5, 29.6, 0},
    {"DB: a fractional life", Method::DB, 2, 1000, 0, 2.5, 200, 2, 160, 40},
    {"DB: a year stops at the salvage value", Method::DB, 2, 1000, 500, 5, 200, 2, 100, 0},
    {"DB: later years give 0", Method::DB, 2, 1000, 500, 5, 200, 3, 0, 0},
    {"DB: the last year gives 0 once the salvage value is reached", Method::DB, 2, 1000, 500, 5, 200, 5, 0,
     0},
    {"DB: a factor above the life stops in the first year", Method::DB, 2, 1000, 0, 2.5, 300, 1, 1000, 0},
    {"DB: a factor of 0 depreciates nothing before the last year", Method::DB, 2, 1000, 100, 5, 0, 4, 0, 900},
    {"DB: a factor of 0 leaves all to the last year", Method::DB, 2, 1000, 100, 5, 0, 5, 900, 0},
    {"a life of one year or less takes all, unrounded", Method::SL, 2, 100.005, 0, 0.5, 0, 1, 100.005, 0},
    {"a life of one year or less, second year", Method::SOYD, 2, 100.005, 0, 0.5, 0, 2, 0, 0},
    {"a life below one year by declining balance", Method::DB, 2, 100.005, 0, 1, 200, 1, 100.005, 0},
    {"SL: year 998 of 999", Method::SL, 2, 999000, 0, 999, 0, 998, 1000, 1000},
    {"SL: year 998 of 999, amounts rounded to cents", Method::SL, 2, 1000, 0, 999, 0, 998, 1, 2},
    {"SOYD: year 998 of 999", Method::SOYD, 2, 499500, 0, 999, 0, 998, 2, 1},
    {"DB: year 998 of 999", Method::DB, 2, 100000, 1000, 999, 150, 998, 33.57, 21321.39999999995},
    {"DB: year 998 of 999 without a factor", Method::DB, 2, 1000, 0, 999, 0, 998, 0, 1000},
};

// After the key, X holds the year's depreciation, Y the RDV, Z the year and T the old Y. LAST X
// and the four registers keep their values.
TEST_F(DepreciationTest, KeyGivesTheYearsDepreciationAndTheRemainder) {
    for (const YearCase& c : kYears) {
        SCOPED_TRACE(c.rule);
        Reset();
        Global_Variables::bPrint = true;
        Settings_Vars::nDecs = c.decimals;
        SetAsset(c.basis, c.salvage, c.life, c.factor, c.year);
        Press(c.method);
        // ASSERT ends the row on an error, since the later checks would only compare untouched
        // cells.
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_NEAR(Calculator::Stk[1], c.depreciation, 1e-9);
        EXPECT_NEAR(Calculator::Stk[2], c.remaining, 1e-9);
        EXPECT_EQ(Calculator::Stk[3], c.year);
        EXPECT_EQ(Calculator::Stk[4], 20);
        EXPECT_EQ(Calculator::Stk[0], 5);
        EXPECT_EQ(Calculator::Fin->PV, c.basis);
        EXPECT_EQ(Calculator::Fin->FV, c.salvage);
        EXPECT_EQ(Calculator::Fin->N, c.life);
        EXPECT_EQ(Calculator::Fin->xI, c.factor);
        const std::string name = Name(c.method);
        // The tape gets a title row, then the RDV, then the year's amount.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{
                                 {"Depreciation [ " + name + " ]", ""},
                                 {"RDV =", Global_Methods::Display(Calculator::Stk[2])},
                                 {"[ " + name + " ] =", Global_Methods::Display(Calculator::Stk[1])}}));
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: '" + name + "' Depreciation calculation");
    }
}

// For each method, over both a whole life and a fractional life, the yearly amounts for basis
// 12345.67 less salvage 1000 must add up to 11345.67, with Y holding the part not yet taken.
TEST_F(DepreciationTest, WholeLivesAddUpToTheDepreciableValue) {
    const struct {
        Method method;
        double life;
        double factor;
    } lives[] = {{Method::SL, 7, 0},    {Method::SOYD, 7, 0},    {Method::DB, 7, 150},
                 {Method::SL, 6.25, 0}, {Method::SOYD, 6.25, 0}, {Method::DB, 6.25, 200}};
    for (const auto& life : lives) {
        SCOPED_TRACE(std::string(Name(life.method)) + " over " + std::to_string(life.life) + " years");
        double total = 0;
        // The loop runs one year past the life, so that extra year must add nothing to the total.
        for (double year = 1; year <= std::ceil(life.life) + 1; ++year) {
            Reset();
            SetAsset(12345.67, 1000, life.life, life.factor, year);
            Press(life.method);
            ASSERT_FALSE(Global_Variables::bError);
            total += Calculator::Stk[1];
            EXPECT_NEAR(Calculator::Stk[2], 11345.67 - total, 1e-6);
            // Years from the one in which the life ends are skipped, because the last year takes
            // whatever remainder is left, unrounded.
            if (year < life.life) {
                EXPECT_EQ(Calculator::Stk[1], std::round(Calculator::Stk[1] * 100) / 100)
                    << "rounded to cents";
            }
        }
        EXPECT_NEAR(total, 11345.67, 1e-6);
    }
}

// A typed year is printed ahead of the title row, and the stack lift is enabled after the key.
TEST_F(DepreciationTest, TypedYearIsPrintedBeforeTheTitle) {
    Global_Variables::bPrint = true;
    SetAsset(1000, 0, 3, 0, 3);
    Calculator::bEdit = true;
    Calculator::Key4223();
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(3)},
                                               {"Depreciation [ SL ]", ""},
                                               {"RDV =", Global_Methods::Display(Calculator::Stk[2])},
                                               {"[ SL ] =", Global_Methods::Display(Calculator::Stk[1])}}));
    EXPECT_EQ(Calculator::Stk[3], 3);
    EXPECT_TRUE(Calculator::bLift);
}

// One refused input, with its message compared exactly.
struct RefusedAsset {
    const char* rule;
    double basis;
    double salvage;
    double life;
    double year;
    const char* message;
};

constexpr const char* kYear = "'Yr#' should be an Integer > 0";
constexpr const char* kBasisSalvage = "'Basis' should be > 'Salv'";

// When several checks fail, the message of the last failing check is reported. With basis -100 and
// salvage 50, the basis-salvage message is given; with both life and year bad, the year's message
// is given. Any life above 999 is refused, 999.5 included.
constexpr RefusedAsset kRefused[] = {
    {"a life of 0", 1000, 0, 0, 1, "Useful 'Life' should > 0"},
    {"a negative life", 1000, 0, -3, 1, "Useful 'Life' should > 0"},
    {"a life that is not a number", 1000, 0, std::numeric_limits<double>::quiet_NaN(), 1,
     "Useful 'Life' should > 0"},
    {"a life of 1000", 1000, 0, 1000, 1, "Useful 'Life' Overflow. 'n' > allowed size (999)"},
    {"a life of 999.5", 1000, 0, 999.5, 1, "Useful 'Life' Overflow. 'n' > allowed size (999)"},
    {"year 0", 1000, 0, 5, 0, kYear},
    {"a negative year", 1000, 0, 5, -1, kYear},
    {"a fractional year", 1000, 0, 5, 2.5, kYear},
    {"a negative salvage value", 1000, -1, 5, 1, "'Salv' should be ≥ 0.0"},
    {"basis equal to salvage", 1000, 1000, 5, 1, kBasisSalvage},
    {"a negative basis: the last failing check speaks", -100, 50, 5, 1, kBasisSalvage},
    {"a bad life and a bad year: the year speaks", 1000, 0, 0, 0, kYear},
};

// Every method must refuse every row the same way: stack and registers unchanged, the entry
// closed, and only the typed year and the title on the tape.
TEST_F(DepreciationTest, RefusedInputsChangeNoRegister) {
    for (const Method method : {Method::SL, Method::SOYD, Method::DB}) {
        for (const RefusedAsset& c : kRefused) {
            SCOPED_TRACE(std::string(Name(method)) + ": " + c.rule);
            Reset();
            Global_Variables::bPrint = true;
            SetAsset(c.basis, c.salvage, c.life, 200, c.year);
            Calculator::bEdit = true;
            const auto stack = Calculator::Stk;
            Press(method);
            EXPECT_TRUE(Global_Variables::bError);
            const std::string name = Name(method);
            EXPECT_EQ(Global_Variables::errTitle, "ERROR: '" + name + "' Depreciation calculation");
            EXPECT_EQ(Global_Variables::errMsg, c.message);
            EXPECT_EQ(Calculator::Stk, stack);
            EXPECT_EQ(Calculator::Fin->PV, c.basis);
            EXPECT_EQ(Calculator::Fin->FV, c.salvage);
            // Unlike a refused DATE, a refused depreciation key ends the entry.
            EXPECT_FALSE(Calculator::bEdit);
            EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(c.year)},
                                                       {"Depreciation [ " + name + " ]", ""}}));
        }
    }
}

// The year counter passes 999 after year 999 of the life: that year, and
// nothing before it, is refused under the method's own title.
TEST_F(DepreciationTest, YearCounterPastTheLimitChangesNoRegister) {
    // Both rows reach year 999, the first year whose counter passes the limit.
    struct Case {
        const char* rule;
        double life;
        double year;
    };
    const Case cases[] = {
        {"year 999 of a life of 999", 999, 999},
        {"the last, partial year of a life of 998.5", 998.5, 999},
    };
    for (const Method method : {Method::SL, Method::SOYD, Method::DB}) {
        for (const Case& c : cases) {
            const std::string name = Name(method);
            SCOPED_TRACE(name + ": " + c.rule);
            Reset();
            Global_Variables::bPrint = true;
            SetAsset(1000, 0, c.life, 200, c.year);
            const auto stack = Calculator::Stk;
            Press(method);
            EXPECT_TRUE(Global_Variables::bError);
            // This error title has no word Depreciation, unlike the title used by the input
            // checks.
            EXPECT_EQ(Global_Variables::errTitle, "ERROR: '" + name + "' calculation");
            EXPECT_EQ(Global_Variables::errMsg, "To long calculation. Review data");
            EXPECT_EQ(Calculator::Stk, stack);
            EXPECT_EQ(Calculator::Fin->PV, 1000);
            EXPECT_EQ(Calculator::Fin->FV, 0);
            EXPECT_EQ(Calculator::Fin->N, c.life);
            EXPECT_EQ(Calculator::Fin->xI, 200);
            // Only the title is printed, since no entry was open.
            EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"Depreciation [ " + name + " ]", ""}}));
        }
    }
}

// CheckData returns false for these valid fields and clears the error flag set before it, so a
// stale flag cannot make valid data look refused.
TEST_F(DepreciationTest, CheckDataDropsAnEarlierError) {
    Global_Variables::bError = true;
    DprcBrain brain;
    brain.xBasis = 1000;
    brain.iLife = 5;
    brain.iYear = 1;
    EXPECT_FALSE(brain.CheckData());
    EXPECT_FALSE(Global_Variables::bError);
}

// Each List_ method fills depList with a header and one tab-separated row per year: year,
// depreciation, RDV, and remaining book value (RBV), where RBV is RDV plus salvage.
TEST_F(DepreciationTest, SchedulesListEveryYearOfTheLife) {
    const auto row = [](const char* year, double dep, double rdv, double rbv) {
        return std::string(year) + "\t" + Global_Methods::Display(dep) + "\t" + Global_Methods::Display(rdv) +
               "\t" + Global_Methods::Display(rbv);
    };
    // Fields stay set between the calls, so each later list changes only the fields that differ.
    DprcBrain brain;
    brain.xBasis = 1000;
    brain.xSalv = 0;
    brain.iLife = 2.5;
    brain.iYear = 1;
    brain.List_SL();
    EXPECT_EQ(brain.depList, (std::vector<std::string>{"Year\tDEP\tRDV\tRBV", row("1", 400, 600, 600),
                                                       row("2", 400, 200, 200), row("3", 200, 0, 0)}));
    brain.xSalv = 100;
    brain.iLife = 5;
    brain.xFact = 200;
    brain.List_DB();
    // This leftover is 29.6, the remainder above salvage that the fifth DB year takes.
    const double left = 900.0 - 400 - 240 - 144 - 86.4;
    EXPECT_EQ(brain.depList,
              (std::vector<std::string>{"Year\tDEP\tRDV\tRBV", row("1", 400, 500, 600),
                                        row("2", 240, 260, 360), row("3", 144, 116, 216),
                                        row("4", 86.4, left, left + 100), row("5", left, 0, 100)}));
    brain.xSalv = 0;
    brain.iLife = 2.5;
    brain.xBasis = 900;
    brain.List_SOYD();
    EXPECT_EQ(brain.depList, (std::vector<std::string>{"Year\tDEP\tRDV\tRBV", row("1", 500, 400, 400),
                                                       row("2", 300, 100, 100), row("3", 100, 0, 0)}));
    // Year 0 is refused even by a schedule, which then holds no rows and sets the error flag.
    brain.iYear = 0;
    brain.List_SL();
    EXPECT_TRUE(brain.depList.empty());
    EXPECT_TRUE(Global_Variables::bError);
}

} // namespace
