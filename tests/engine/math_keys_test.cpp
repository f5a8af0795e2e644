/*
 * Tests the one-number keys (n!, √x, eˣ, LN, FRAC, INTG, RND) and the FIX, SCI and date-format
 * keys, calling the Key functions directly. A table-driven test runs each OneNumberCase on a fresh
 * fixture and checks the full stack, the error outcome, the tape rows and the closed entry state
 * through the KeyCase helpers. Further tests compare factorials with exact decimal products, check
 * how FIX clamps its argument, and compare stored results with what the tape and display show.
 * Loops call SetUp per case, so globals from one case do not carry into the next.
 */
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math_keys.h"
#include "support/engine_fixture.h"
#include "support/key_case.h"

using KeyCase::kInf;
using KeyCase::Outcome;
using KeyCase::Stack;

namespace {

// Seeded into Stk[0], the last-X cell, before each key. An accepted key replaces it with the old
// X, while a refused key leaves it as it was.
constexpr double kOldLastX = -99;

// typing marks a number as being entered, which makes the key first print that number with an
// empty label. decimals sets nDecs, which only RND depends on here.
struct OneNumberCase {
    const char* rule;
    void (*key)();
    double x;
    bool typing;
    double result;     // X afterwards; ignored when the key refuses
    const char* label; // the result row; null when the key refuses
    Outcome outcome;
    int64_t decimals = 2; // nDecs while the key runs
};

const Outcome kNoError{};
// A successful n! is not kNoError: the outcome keeps the 'n!' title with an empty message and the
// flag off.
const Outcome kFactorialDone{false, "ERROR: 'n!' calculation", ""};
const Outcome kNonInteger{true, "ERROR: 'n!' calculation", "stack-X is Non-integer"};
const Outcome kNegativeFactorial{true, "ERROR: 'n!' calculation", "stack-X is < 0"};
const Outcome kNegativeRoot{true, "ERROR: '√x' calculation", "stack-X < 0.0"};
const Outcome kLogDomain{true, "ERROR: 'LN' calculation", "stack-X ≤ 0.0"};

// Results of the rounding rules and exact products, worked out separately.
const OneNumberCase kOneNumberCases[] = {
    {"n!: 5 is exactly 120", Calculator::Key433, 5, true, 120, "[ n! ] =", kFactorialDone},
    {"n!: 0 gives 1", Calculator::Key433, 0, false, 1, "[ n! ] =", kFactorialDone},
    {"n!: 69 still computed", Calculator::Key433, 69, true, 1.711224524281413e+98,
     "[ n! ] =", kFactorialDone},
    {"n!: 70 capped below 1E+100", Calculator::Key433, 70, true, 9.999999999E+99, "[ n! ] =", kFactorialDone},
    {"n!: 100 capped below 1E+100", Calculator::Key433, 100, false, 9.999999999E+99,
     "[ n! ] =", kFactorialDone},
    {"n!: a fraction is refused", Calculator::Key433, 2.5, true, 0, nullptr, kNonInteger},
    {"n!: a negative is refused", Calculator::Key433, -3, true, 0, nullptr, kNegativeFactorial},
    {"n!: a negative fraction reports the sign", Calculator::Key433, -2.5, false, 0, nullptr,
     kNegativeFactorial},
    {"√x: 4 gives 2", Calculator::Key4321, 4, true, 2, "[ √x ] =", kNoError},
    {"√x: 0 gives 0", Calculator::Key4321, 0, false, 0, "[ √x ] =", kNoError},
    {"√x: a negative is refused", Calculator::Key4321, -4, true, 0, nullptr, kNegativeRoot},
    {"eˣ: 0 gives 1", Calculator::Key4322, 0, true, 1, "[ eˣ ] =", kNoError},
    {"eˣ: overflow is left infinite", Calculator::Key4322, 1000, false, kInf, "[ eˣ ] =", kNoError},
    {"LN: 1 gives 0", Calculator::Key4323, 1, true, 0, "[ LN ] =", kNoError},
    {"LN: e gives 1", Calculator::Key4323, std::exp(1.0), false, 1, "[ LN ] =", kNoError},
    {"LN: 0 is refused", Calculator::Key4323, 0, true, 0, nullptr, kLogDomain},
    {"LN: a negative is refused", Calculator::Key4323, -1, false, 0, nullptr, kLogDomain},
    {"FRAC: of a negative keeps the sign", Calculator::Key4324, -2.5, true, -0.5, "[ FRAC ] =", kNoError},
    {"FRAC: a value just below 120 leaves a tiny negative", Calculator::Key4324, 119.9999999999999, false,
     -9.947598300641403e-14, "[ FRAC ] =", kNoError},
    {"INTG: truncates toward zero", Calculator::Key4325, -2.5, true, -2, "[ INTG ] =", kNoError},
    {"INTG: a value just below 120 gives 120", Calculator::Key4325, 119.9999999999999, false, 120,
     "[ INTG ] =", kNoError},
    {"INTG: eleven significant digits", Calculator::Key4325, 123456789012345.0, true, 123456789010000.0,
     "[ INTG ] =", kNoError},
    {"RND: the stored 2.675 lies below the half", Calculator::Key4214, 2.675, true, 2.67,
     "[ RND ] =", kNoError},
    {"RND: uses the decimals set", Calculator::Key4214, 1.0 / 3.0, false, 0.333333, "[ RND ] =", kNoError, 6},
    {"RND: no decimals, a half rounds away from zero", Calculator::Key4214, -2.5, false, -3,
     "[ RND ] =", kNoError, 0},
};

} // namespace

using MathKeys = EngineTest;

// Worked values from the table: INTG keeps eleven significant digits before truncating, so
// 123456789012345 gives 123456789010000 and 119.9999999999999 gives 120. FRAC of that value is
// then 119.9999999999999 − 120 ≈ -9.95e-14. RND of 2.675 gives 2.67 because the stored double lies
// just below 2.675. n! is capped at 9.999999999E+99 from 70 upward.
TEST_F(MathKeys, OneNumberKeysReplaceXOrRefuseAndAlwaysCloseEntry) {
    for (const OneNumberCase& c : kOneNumberCases) {
        SCOPED_TRACE(c.rule);
        // One TEST_F holds all cases, so the fixture is reset by hand for each row.
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        Settings_Vars::nDecs = c.decimals;
        SetStack(c.x, 7, 8, 9);
        Calculator::Stk[0] = kOldLastX;
        Calculator::bEdit = c.typing;
        // A pending prefix, which each key must clear whether it accepts or refuses.
        Calculator::LastFn = "49";

        c.key();

        const bool refused = c.label == nullptr;
        // Stk is {last X, X, Y, Z, T}. A refused key leaves all five, while an accepted one moves
        // X into last X and puts the result in X. Y to T stay 7, 8, 9 either way.
        KeyCase::ExpectStack(refused ? Stack{kOldLastX, c.x, 7, 8, 9} : Stack{c.x, c.result, 7, 8, 9});
        KeyCase::ExpectOutcome(c.outcome);
        std::vector<TapeRow> rows;
        // The typed number is printed even when the key then refuses, and no result row follows in
        // that case.
        if (c.typing) {
            rows.push_back({"", Global_Methods::Display(c.x)});
        }
        if (!refused) {
            rows.push_back({c.label, Global_Methods::Display(c.result)});
        }
        EXPECT_EQ(tape.rows, rows);
        EXPECT_FALSE(Calculator::bEdit);
        EXPECT_TRUE(Calculator::bLift);
        EXPECT_EQ(Calculator::LastFn, "");
        KeyCase::ExpectXShown();
    }
}

// n! for n = 0..69, the exact products in decimal (python3 math.factorial).
constexpr const char* kExactFactorials[] = {
    "1",
    "1",
    "2",
    "6",
    "24",
    "120",
    "720",
    "5040",
    "40320",
    "362880",
    "3628800",
    "39916800",
    "479001600",
    "6227020800",
    "87178291200",
    "1307674368000",
    "20922789888000",
    "355687428096000",
    "6402373705728000",
    "121645100408832000",
    "2432902008176640000",
    "51090942171709440000",
    "1124000727777607680000",
    "25852016738884976640000",
    "620448401733239439360000",
    "15511210043330985984000000",
    "403291461126605635584000000",
    "10888869450418352160768000000",
    "304888344611713860501504000000",
    "8841761993739701954543616000000",
    "265252859812191058636308480000000",
    "8222838654177922817725562880000000",
    "263130836933693530167218012160000000",
    "8683317618811886495518194401280000000",
    "295232799039604140847618609643520000000",
    "10333147966386144929666651337523200000000",
    "371993326789901217467999448150835200000000",
    "13763753091226345046315979581580902400000000",
    "523022617466601111760007224100074291200000000",
    "20397882081197443358640281739902897356800000000",
    "815915283247897734345611269596115894272000000000",
    "33452526613163807108170062053440751665152000000000",
    "1405006117752879898543142606244511569936384000000000",
    "60415263063373835637355132068513997507264512000000000",
    "2658271574788448768043625811014615890319638528000000000",
    "119622220865480194561963161495657715064383733760000000000",
    "5502622159812088949850305428800254892961651752960000000000",
    "258623241511168180642964355153611979969197632389120000000000",
    "12413915592536072670862289047373375038521486354677760000000000",
    "608281864034267560872252163321295376887552831379210240000000000",
    "30414093201713378043612608166064768844377641568960512000000000000",
    "1551118753287382280224243016469303211063259720016986112000000000000",
    "80658175170943878571660636856403766975289505440883277824000000000000",
    "4274883284060025564298013753389399649690343788366813724672000000000000",
    "230843697339241380472092742683027581083278564571807941132288000000000000",
    "12696403353658275925965100847566516959580321051449436762275840000000000000",
    "710998587804863451854045647463724949736497978881168458687447040000000000000",
    "40526919504877216755680601905432322134980384796226602145184481280000000000000",
    "2350561331282878571829474910515074683828862318181142924420699914240000000000000",
    "138683118545689835737939019720389406345902876772687432540821294940160000000000000",
    "8320987112741390144276341183223364380754172606361245952449277696409600000000000000",
    "507580213877224798800856812176625227226004528988036003099405939480985600000000000000",
    "31469973260387937525653122354950764088012280797258232192163168247821107200000000000000",
    "1982608315404440064116146708361898137544773690227268628106279599612729753600000000000000",
    "126886932185884164103433389335161480802865516174545192198801894375214704230400000000000000",
    "8247650592082470666723170306785496252186258551345437492922123134388955774976000000000000000",
    "544344939077443064003729240247842752644293064388798874532860126869671081148416000000000000000",
    "36471110918188685288249859096605464427167635314049524593701628500267962436943872000000000000000",
    "2480035542436830599600990418569171581047399201355367672371710738018221445712183296000000000000000",
    "171122452428141311372468338881272839092270544893520369393648040923257279754140647424000000000000000",
};

// from_chars rounds the exact decimal product to the nearest double. The key must therefore give
// the product rounded once, which a chain of double multiplications need not reach for larger n.
// All 70 values stay below the 1E+100 cap.
TEST_F(MathKeys, FactorialOfAWholeNumberIsTheProductRoundedOnce) {
    for (size_t n = 0; n < std::size(kExactFactorials); ++n) {
        SCOPED_TRACE(n);
        SetUp();
        SetStack(static_cast<double>(n));
        Calculator::Key433();
        const std::string_view digits = kExactFactorials[n];
        double rounded = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
        EXPECT_EQ(Calculator::Stk[1], rounded);
        EXPECT_FALSE(Global_Variables::bError);
    }
}

// With an error already raised, n! leaves the stack as it was, with last X still 0. The earlier
// message is reported under the n! title.
TEST_F(MathKeys, FactorialWithAPendingErrorStoresNothing) {
    SetStack(5, 7);
    Global_Methods::RaiseError("earlier", "earlier message");
    Calculator::Key433();
    KeyCase::ExpectStack({0, 5, 7, 0, 0});
    KeyCase::ExpectOutcome({true, "ERROR: 'n!' calculation", "earlier message"});
}

// FIX prints the typed number once, labelled with FIX and already in four decimals, with no
// separate empty-label row. It also switches the SCI mode back to FIX.
TEST_F(MathKeys, FixPrintsBeforeEntryEndsInTheNewFormat) {
    Global_Variables::bPrint = true;
    Settings_Vars::fixMode = "SCI";
    SetStack(12.345, 3);
    Calculator::bEdit = true;
    Calculator::parVal = "4";

    Calculator::Key4209();

    EXPECT_EQ(Settings_Vars::nDecs, 4);
    EXPECT_EQ(Settings_Vars::fixMode, "FIX");
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{" [ FIX ] 4", Global_Methods::Display(12.345)}}));
    KeyCase::ExpectStack({0, 12.345, 3, 0, 0});
    EXPECT_FALSE(Calculator::bEdit);
    EXPECT_TRUE(Calculator::bLift);
    EXPECT_EQ(Calculator::parVal, "");
}

// The rows fix the clamping: 12 becomes 9 and -4 becomes 0, "3|" reads as 3, and both the empty
// text and "1e300" give 0.
TEST_F(MathKeys, FixHoldsAnyArgumentToItsRange) {
    struct Case {
        const char* rule;
        const char* parVal;
        int64_t decimals;
    };
    const Case cases[] = {
        {"a digit", "7", 7},
        {"zero", "0", 0},
        {"leading number of a text", "3|", 3},
        {"empty means zero", "", 0},
        {"above nine", "12", 9},
        {"below zero", "-4", 0},
        {"beyond any integer", "1e300", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Settings_Vars::nDecs = 5;
        Calculator::parVal = c.parVal;
        Calculator::Key4209();
        EXPECT_EQ(Settings_Vars::nDecs, c.decimals);
    }
}

// SCI sets six decimals, so RND then stores 1/3 as 0.333333. A later FIX 4 sets four decimals and
// returns the mode to FIX.
TEST_F(MathKeys, SciSetsSixDecimalsAndRndFollowsIt) {
    Global_Variables::bPrint = true;
    SetStack(1.0 / 3.0);
    Calculator::bEdit = true;

    Calculator::Key4248();
    EXPECT_EQ(Settings_Vars::nDecs, 6);
    EXPECT_EQ(Settings_Vars::fixMode, "SCI");
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ FIX ] SCI", Global_Methods::Display(1.0 / 3.0)}}));
    EXPECT_FALSE(Calculator::bEdit);

    Calculator::Key4214();
    EXPECT_EQ(Calculator::Stk[1], 0.333333);

    Calculator::parVal = "4";
    Calculator::Key4209();
    EXPECT_EQ(Settings_Vars::nDecs, 4);
    EXPECT_EQ(Settings_Vars::fixMode, "FIX");
}

// The date keys change only fDate and the tape. The stack, including last X, stays as it was, and
// entry still closes with lift on.
TEST_F(MathKeys, DateFormatKeysPrintThePatternAndLeaveTheStack) {
    struct Case {
        const char* rule;
        void (*key)();
        const char* before;
        const char* after;
        TapeRow row;
    };
    const Case cases[] = {
        {"D.MY", Calculator::Key434, "M.DY", "D.MY", {"Set [ DMY ] ", "DD.MMYYYY"}},
        {"M.DY", Calculator::Key435, "Y.MD", "M.DY", {"Set [ MDY ] ", "MM.DDYYYY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        Settings_Vars::fDate = c.before;
        SetStack(7, 1, 2, 3);
        Calculator::Stk[0] = kOldLastX;
        Calculator::bEdit = true;

        c.key();

        EXPECT_EQ(Settings_Vars::fDate, c.after);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(7)}, c.row}));
        KeyCase::ExpectStack({kOldLastX, 7, 1, 2, 3});
        EXPECT_FALSE(Calculator::bEdit);
        EXPECT_TRUE(Calculator::bLift);
    }
}

// bPrint is never set here, so none of these keys, including the typed-number rows, may add to the
// tape.
TEST_F(MathKeys, NothingIsPrintedWhilePrintingIsOff) {
    SetStack(4);
    Calculator::bEdit = true;
    Calculator::Key4321();
    Calculator::Key433();
    Calculator::parVal = "3";
    Calculator::Key4209();
    Calculator::Key4248();
    Calculator::Key434();
    EXPECT_TRUE(tape.rows.empty());
}

TEST_F(MathKeys, TapeRowsShowTheResultInTheCurrentFormat) {
    struct Case {
        const char* rule;
        void (*key)();
        double x;
        const char* parVal;
        std::vector<TapeRow> rows; // with a number being typed
        const char* shown;         // dspLine afterwards; null: not checked
    };
    const Case cases[] = {
        {"n! of 5 shows as 120",
         Calculator::Key433,
         5,
         "",
         {{"", " 5.00"}, {"[ n! ] =", " 120.00"}},
         " 120.00    "},
        {"n! of 70 rounds up to 1E+100 on show",
         Calculator::Key433,
         70,
         "",
         {{"", " 70.00"}, {"[ n! ] =", " 1.000000E+100"}},
         nullptr},
        {"RND keeps 2.67 where the display nudges to 2.68",
         Calculator::Key4214,
         2.675,
         "",
         {{"", " 2.68"}, {"[ RND ] =", " 2.67"}},
         " 2.67      "},
        {"INTG of fifteen digits",
         Calculator::Key4325,
         123456789012345.0,
         "",
         {{"", " 1.234568E+14"}, {"[ INTG ] =", " 1.234568E+14"}},
         " 1.234568+14"},
        {"FIX prints the typed number once, in the new format",
         Calculator::Key4209,
         12.345,
         "4",
         {{" [ FIX ] 4", " 12.3450"}},
         " 12.3450   "},
        {"D.MY prints the pattern",
         Calculator::Key434,
         7,
         "",
         {{"", " 7.00"}, {"Set [ DMY ] ", "DD.MMYYYY"}},
         " 7.00      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetStack(c.x);
        Calculator::bEdit = true;
        Calculator::parVal = c.parVal;

        c.key();

        EXPECT_EQ(tape.rows, c.rows);
        // A null shown skips the display check, as for the 70! row.
        if (c.shown != nullptr) {
            EXPECT_EQ(Calculator::dspLine, c.shown);
        }
    }
}
