/*
 * Checks the storage and financial register keys against the engine's shared globals. A key is
 * either STO or STO . (which write X into a register) or RCL or RCL . (which bring a register into
 * X). Each test sets the digits typed after the key through parVal, calls the key function
 * directly, and then inspects StoReg, the stack, the error flags, the entry state and the printed
 * tape. Table-driven tests call SetUp before each row because a single TEST runs many cases on the
 * same globals.
 */
#include <optional>

#include "engine/registers.h"
#include "engine/tvm_brain.h"
#include "support/engine_fixture.h"
#include "support/key_helpers.h"

using namespace Calculator;
using Global_Methods::Display;
using KeyHelpers::Type;

namespace {

using Key = void (*)();

// One row of the index table: the key to press, the digit field typed after it, and either the
// cell it must reach or, when refused, the exact error title and message.
struct IndexCase {
    const char* rule;
    Key key;
    const char* field;       // parVal
    std::optional<int> cell; // cell written or read; nullopt = refused
    const char* title;       // on refusal
    const char* message;     // on refusal
};

// Plain STO and RCL accept cells 0 to 99 and refuse 100 and above. The dot forms add ten before
// truncating and are refused above cell 19, so "-3.5" becomes 6.5 and then 6, and "12" becomes 22
// and is refused with 22 in the message. A refusal shows the field as the engine formats it, so
// "1e30" appears as 1e+30.
const IndexCase kIndexCases[] = {
    {"STO r stores in the digit's cell", Key44, "3", 3, "", ""},
    {"STO r reaches every cell of the array", Key44, "99", 99, "", ""},
    {"STO r truncates a fractional field", Key44, "7.9", 7, "", ""},
    {"STO r takes an empty field as cell 0", Key44, "", 0, "", ""},
    {"STO r refuses a cell past the array", Key44, "100", std::nullopt, "ERROR: 'STO' operation",
     "Invalid register index 100"},
    {"STO r refuses a negative cell", Key44, "-1", std::nullopt, "ERROR: 'STO' operation",
     "Invalid register index -1"},
    {"STO r refuses a field too large for an integer", Key44, "1e30", std::nullopt, "ERROR: 'STO' operation",
     "Invalid register index 1e+30"},
    {"STO . r adds ten to the digit", Key4448, "5", 15, "", ""},
    {"STO . r adds ten before truncating", Key4448, "-3.5", 6, "", ""},
    {"STO . r with a negative field reaches a plain register", Key4448, "-3", 7, "", ""},
    {"RCL r reaches a dot register a program line names", Key45, "10", 10, "", ""},
    {"STO . r reaches down to cell 0", Key4448, "-10", 0, "", ""},
    {"STO . r takes an empty field as cell 10", Key4448, "", 10, "", ""},
    {"STO . r names the cell, not the digit, when refusing", Key4448, "12", std::nullopt,
     "ERROR: 'STO.' operation", "Invalid register index 22"},
    {"STO . r refuses below cell 0", Key4448, "-11", std::nullopt, "ERROR: 'STO.' operation",
     "Invalid register index -1"},
    {"STO . r refuses an infinite field", Key4448, "1e999", std::nullopt, "ERROR: 'STO.' operation",
     "Invalid register index inf"},
    {"RCL r reads the digit's cell", Key45, "4", 4, "", ""},
    {"RCL r reaches every cell of the array", Key45, "99", 99, "", ""},
    {"RCL r refuses a cell past the array", Key45, "250", std::nullopt, "ERROR: 'RCL' operation",
     "Invalid register index 250"},
    {"RCL r refuses a field too large for an integer", Key45, "-9.3e18", std::nullopt,
     "ERROR: 'RCL' operation", "Invalid register index -9.3e+18"},
    {"RCL . r reads cell ten plus the digit", Key4548, "9", 19, "", ""},
    {"RCL . r refuses past cell 19", Key4548, "10", std::nullopt, "ERROR: 'RCL.' operation",
     "Invalid register index 20"},
};

// Only the two STO forms write a register; the RCL forms only read one, which decides whether the
// expected array changes.
bool IsStore(Key key) {
    return key == Key44 || key == Key4448;
}

} // namespace

using RegisterIndex = EngineTest;

TEST_F(RegisterIndex, IndexRulesAndRefusals) {
    for (const auto& c : kIndexCases) {
        SCOPED_TRACE(c.rule);
        // Each row starts from fresh engine state so an error or lift flag left by the previous
        // row cannot leak into the next.
        SetUp();
        // Every cell gets a distinct value, 1000 plus its index, so recalling the wrong cell shows
        // up as a wrong X; for example, cell 19 holds 1019.
        for (size_t i = 0; i < StoReg.size(); ++i) {
            StoReg[i] = 1000.0 + static_cast<double>(i);
        }
        const auto before = StoReg;
        SetStack(7.5, 2, 3, 4);
        // Marks LAST X with a value no key here produces, so any change to it is caught.
        Stk[0] = 9;
        parVal = c.field;

        c.key();

        auto expected = before;
        // A successful store puts X (7.5) into the chosen cell and nothing else; a refused store
        // or any recall leaves the array unchanged.
        if (c.cell && IsStore(c.key)) {
            expected[static_cast<size_t>(*c.cell)] = 7.5;
        }
        EXPECT_EQ(StoReg, expected);
        EXPECT_EQ(Stk[0], 9); // LAST X never moves
        if (c.cell) {
            EXPECT_FALSE(Global_Variables::bError);
            // For a recall, X must equal the cell's seeded value; for example, RCL . 9 reaches
            // cell 19 and yields 1019.
            const double x = IsStore(c.key) ? 7.5 : 1000.0 + *c.cell;
            EXPECT_EQ(Stk[1], x);
        } else {
            EXPECT_TRUE(Global_Variables::bError);
            EXPECT_EQ(Global_Variables::errTitle, c.title);
            EXPECT_EQ(Global_Variables::errMsg, c.message);
            // A refusal neither lifts nor overwrites the stack, so X and Y keep 7.5 and 2.
            EXPECT_EQ(Stk[1], 7.5);
            EXPECT_EQ(Stk[2], 2);
        }
    }
}

// A refused plain RCL is the one refusal that keeps entry open, leaving bEdit, parVal and the
// marker in LastFn exactly as they were.
TEST_F(RegisterIndex, RefusedRecallOfAPlainRegisterLeavesEntryOpen) {
    Type(12);
    parVal = "100";
    LastFn = "49";
    Key45();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_TRUE(bEdit);
    EXPECT_EQ(parVal, "100");
    EXPECT_EQ(LastFn, "49");
}

// By contrast, refusals from STO, STO . and RCL . close entry, enable lift and clear the digit
// field.
TEST_F(RegisterIndex, OtherRefusalsCloseEntry) {
    for (Key key : {Key44, Key4448, Key4548}) {
        SetUp();
        Type(12);
        parVal = "-50";
        key();
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(bLift);
        EXPECT_TRUE(parVal.empty());
    }
}

using StorageRegisters = EngineTest;

// STO leaves the stack unchanged but enables lift, so the next typed 7 pushes 5, 1 and 2 up and
// the old T value 3 is lost.
TEST_F(StorageRegisters, StoreLeavesTheStackAndTheNextNumberLifts) {
    SetStack(5, 1, 2, 3);
    parVal = "3";
    Key44();
    EXPECT_EQ(StoReg[3], 5);
    Type(7);
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{7, 5, 1, 2}));
}

// After Enter disables lift, RCL overwrites X. The recall then enables lift again, so a second RCL
// pushes the stack up.
TEST_F(StorageRegisters, RecallOverwritesXAfterEnterAndLiftsOtherwise) {
    StoReg[3] = 42;
    SetStack(8, 1, 2, 3);
    KeyHelpers::Enter(); // 8 8 1 2, lift disabled
    parVal = "3";
    Key45();
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{42, 8, 1, 2}));

    parVal = "3";
    Key45(); // lift enabled now
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{42, 42, 8, 1}));
}

// Register 1 gets no special treatment, and STO replaces whatever it held.
TEST_F(StorageRegisters, StoreOneOverwritesTheStatisticsCount) {
    StoReg[1] = 3;
    SetStack(10);
    parVal = "1";
    Key44();
    EXPECT_EQ(StoReg[1], 10);
}

// Ties each financial register to its store key, its recall key, the TvmBrain member that holds
// it, and the tape texts the two keys print.
struct FinancialCase {
    const char* rule;
    Key store;
    Key recall;
    // A pointer to member lets one loop read any of the five registers through Fin->*field.
    double TvmBrain::*field;
    const char* stoText;
    const char* rclText;
};

TEST_F(StorageRegisters, FinancialRegistersStoreAndRecallTheRawField) {
    const FinancialCase cases[] = {
        {"n", Key4411, Key4511, &TvmBrain::N, "[ STO ] [ n ]", "[ RCL ] [ n ] ="},
        {"i is a plain number", Key4412, Key4512, &TvmBrain::xI, "[ STO ] [ i ]", "[ RCL ] [ i ] ="},
        {"PV", Key4413, Key4513, &TvmBrain::PV, "[ STO ] [ PV ]", "[ RCL ] [ PV ] ="},
        {"PMT", Key4414, Key4514, &TvmBrain::PMT, "[ STO ] [ PMT ]", "[ RCL ] [ PMT ] ="},
        {"FV", Key4415, Key4515, &TvmBrain::FV, "[ STO ] [ FV ]", "[ RCL ] [ FV ] ="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetStack(-1234.56789, 2, 3, 4);
        Type(-1234.56789); // typing: STO prints no typed-number row
        c.store();
        // The exact typed value is stored, not the value rounded for display.
        EXPECT_EQ(Fin->*c.field, -1234.56789);
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(LastFn.empty()); // a financial key pressed next stores, not solves

        Type(0.5);
        c.recall(); // typing: RCL prints the typed number first and lifts it
        EXPECT_EQ(Stk[1], -1234.56789);
        EXPECT_EQ(Stk[2], 0.5);
        // The store row shows the value without a typed-number row before it, while the recall
        // prints the typed 0.5 first and then its own row.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{c.stoText, Display(-1234.56789)},
                                                   {"", Display(0.5)},
                                                   {c.rclText, Display(-1234.56789)}}));
    }
}

// The dot forms print the full cell number (15, not 5). STO . prints no value, RCL . prints no
// "=", and plain STO prints the stored value.
TEST_F(StorageRegisters, TapeRowsOfTheRegisterForms) {
    Global_Variables::bPrint = true;
    StoReg[4] = 3.25;
    Type(12);
    parVal = "4";
    Key45();
    parVal = "5";
    Key4448();
    parVal = "5";
    Key4548();
    parVal = "7";
    Key44();
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{
                             {"", " 12.00"},
                             {"[ RCL ] 4 =", " 3.25"},
                             {"[ STO ] 15", ""},
                             {"[ RCL ] 15", " 3.25"},
                             {"[ STO ] 7", " 3.25"},
                         }));
    // RCL 4 lifted the typed 12 into Y, and RCL . 15 lifted it again into Z.
    EXPECT_EQ(Stk[3], 12);
}

// Each STO EEX press flips Fin->Odd and prints one row of its own, so two presses return the flag
// to false.
TEST_F(StorageRegisters, StoEexTogglesOddModeWithOneRowEach) {
    Global_Variables::bPrint = true;
    Type(3);
    Key4426();
    EXPECT_TRUE(Fin->Odd);
    Key4426();
    EXPECT_FALSE(Fin->Odd);
    EXPECT_EQ(tape.rows,
              (std::vector<TapeRow>{{"", Display(3)}, {"[ STO ] [ EEX ]", ""}, {"[ STO ] [ EEX ]", ""}}));
    EXPECT_FALSE(bEdit);
}

// A successful RCL . still leaves its error title in errTitle, so only bError tells whether an
// error happened.
TEST_F(StorageRegisters, RecallWithTheDotLeavesItsTitleAfterSuccess) {
    StoReg[12] = 6;
    parVal = "2";
    Key4548();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Stk[1], 6);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'RCL.' operation");
}

// Whatever register key is pressed, it must close entry, enable lift, clear the pending marker in
// LastFn and the digit field, and leave the undo stack empty.
TEST_F(StorageRegisters, EveryKeyEndsWithEntryClosedAndNoMarker) {
    const Key keys[] = {Key44, Key4411, Key4412, Key4413, Key4414, Key4415, Key4426, Key4448,
                        Key45, Key4511, Key4512, Key4513, Key4514, Key4515, Key4548};
    for (Key key : keys) {
        SetUp();
        Type(2);
        LastFn = "49";
        parVal = "1";
        key();
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(bLift);
        EXPECT_TRUE(LastFn.empty());
        EXPECT_TRUE(parVal.empty());
        EXPECT_TRUE(UndoStack.empty());
    }
}
