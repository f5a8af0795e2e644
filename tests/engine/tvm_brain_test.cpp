// The financial registers after each way of clearing them.
#include "engine/tvm_brain.h"
#include "support/engine_fixture.h"

#include <functional>
#include <ostream>

#include "engine/calculator.h"
#include "engine/keyboard.h"

namespace {

// What the user sees of the financial registers: the five registers, the
// BEGIN and C annunciators, the amortization grouping and rows, and whether
// an error is still to be reported.
struct Seen {
    double n, i, pv, pmt, fv;
    bool begin, odd;
    int64_t group;
    size_t amortizationRows;
    bool errorPending;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen Now() {
    const TvmBrain& tvm = *Calculator::Fin;
    return {tvm.N,
            tvm.xI,
            tvm.PV,
            tvm.PMT,
            tvm.FV,
            tvm.Begin,
            tvm.Odd,
            tvm.Group,
            tvm.AmrtTable.size(),
            Global_Variables::bError};
}

void PrintTo(const Seen& s, std::ostream* out) {
    *out << "n=" << s.n << " i=" << s.i << " PV=" << s.pv << " PMT=" << s.pmt << " FV=" << s.fv
         << " begin=" << s.begin << " odd=" << s.odd << " group=" << s.group << " rows=" << s.amortizationRows
         << " error=" << s.errorPending;
}

class TvmBrainTest : public EngineTest {};

TEST_F(TvmBrainTest, EachClearLeavesTheRegistersAndModesItShould) {
    // The clearing keys empty the data and drop an error not yet reported,
    // but leave BEGIN and C on; a reset clears those too.
    const Seen dataCleared{0, 0, 0, 0, 0, true, true, 1, 0, false};
    const struct {
        const char* clear;
        std::function<void()> run;
        Seen after;
    } cases[] = {
        {"f CLEAR FIN", [] { Calculator::PressSequence("42|34"); }, dataCleared},
        {"f CLEAR REG", [] { Calculator::PressSequence("42|35"); }, dataCleared},
        {"Edit > Reset",
         [] {
             Calculator::InitMemory();
             Calculator::EndOfEditing();
         },
         {0, 0, 0, 0, 0, false, false, 1, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clear);
        TvmBrain& tvm = *Calculator::Fin;
        tvm = TvmBrain{};
        tvm.N = 360;
        tvm.xI = 0.5;
        tvm.PV = 1;
        tvm.PMT = 2;
        tvm.FV = 3;
        tvm.Begin = true;
        tvm.Odd = true;
        tvm.Group = 12;
        tvm.AmrtTable = {"row"};
        Calculator::LastFn.clear();
        Global_Variables::bError = true;
        c.run();
        EXPECT_EQ(Now(), c.after);
    }
}

} // namespace
