// The date, bond and depreciation keys as program lines: a refusal stops the
// run at the failing line, with the stack as it was.
#include <string>

#include "engine/run.h"
#include "engine/tvm_brain.h"
#include "support/engine_fixture.h"

namespace {

using FinKeysProgramTest = EngineTest;

TEST_F(FinKeysProgramTest, ARefusedLineStopsTheRun) {
    const struct {
        const char* rule;
        const char* line;
        const char* title;
    } cases[] = {
        {"DATE from date number 0", "43|16", "ERROR: 'DATE' calculation"},
        {"∆DYS from date number 0", "43|26", "ERROR: '∆DYS' calculation"},
        {"PRICE with settlement 0", "42|21", "ERROR: Bond Settlement date"},
        {"YTM with settlement 0", "42|22", "ERROR: Bond Settlement date"},
        {"SL of a life of 0", "42|23", "ERROR: 'SL' Depreciation calculation"},
        {"SOYD of a life of 0", "42|24", "ERROR: 'SOYD' Depreciation calculation"},
        {"DB of a life of 0", "42|25", "ERROR: 'DB' Depreciation calculation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // SetUp() runs again for each case, so the error flag, program and stack that one refusal
        // leaves are reset before the next case runs.
        SetUp();
        Calculator::PrgLst[1] = c.line;
        Calculator::PrgLst[2] = "36"; // ENTER: must not run
        SetStack(7, 0, 30, 40);
        Calculator::Fin->PV = 1000;
        const auto stack = Calculator::Stk;
        Calculator::prgLine = 1;
        Calculator::bPrgRun = true;
        Calculator::RunTick();
        Calculator::RunTick();
        EXPECT_FALSE(Calculator::bPrgRun);
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, c.title);
        // prgLine ends at 2: the pointer has moved past the failing line, yet the ENTER there
        // never ran.
        EXPECT_EQ(Calculator::prgLine, 2);
        EXPECT_EQ(Calculator::Stk, stack);
    }
}

} // namespace
