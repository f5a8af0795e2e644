// The dispatch table of the program executor: one row per key function a
// program line can run. Every sequence the keyboard can record has a row,
// and runs the function the same keys run live.
//
// The table is the one place that sees both the engine's keys and the
// financial keys (finance/ is built on engine/): each program installs it in
// the engine at its start, and the engine walks it without knowing what the
// rows call.
//
// A row names its function through KEY(KeyNN), which keeps the name and the
// function together; each module's rows stay in a block of their own.
#include "executor_table.h"

#include "engine/arithmetic_keys.h"
#include "engine/clear_keys.h"
#include "engine/entry.h"
#include "engine/math_keys.h"
#include "engine/program_keys.h"
#include "engine/register_arith.h"
#include "engine/registers.h"
#include "engine/stack_keys.h"
#include "engine/statistics.h"
#include "finance/amortization.h"
#include "finance/cash_flows.h"
#include "finance/date_bond_keys.h"
#include "finance/dprc_keys.h"
#include "finance/tvm_keys.h"

namespace Executor {

namespace {

// The digit rows span 0..9; anything else reaches the key as a refused digit.
void RunDigit(int64_t digit) {
    Calculator::Key0_9(digit >= 0 && digit <= 9 ? static_cast<int>(digit) : -1);
}

// clang-format off
#define KEY(name) #name, Call<Calculator::name>

constexpr Row kRows[] = {
    // Number entry, stack and clear keys
    {"", 0, 9, "Key0_9", RunDigit}, // digit keys, given the digit
    {"", 16, 16, KEY(Key16)}, // CHS
    {"", 26, 26, KEY(Key26)}, // EEX
    {"", 48, 48, KEY(Key48)}, // decimal point
    {"", 33, 33, KEY(Key33)}, // R down
    {"", 34, 34, KEY(Key34)}, // x<>y
    {"", 36, 36, KEY(Key36)}, // ENTER
    {"43", 36, 36, KEY(Key4336)}, // LST X
    {"", 35, 35, KEY(Key35)}, // CLX
    {"42", 32, 32, KEY(Key4232)}, // CLEAR SIGMA
    {"42", 35, 35, KEY(Key4235)}, // CLEAR REG

    // Arithmetic, maths and mode keys
    {"", 10, 10, KEY(Key10), Pointer::Next, Calculator::kDivideTitle}, // divide
    {"", 20, 20, KEY(Key20)}, // times
    {"", 21, 21, KEY(Key21)}, // y^x
    {"", 22, 22, KEY(Key22), Pointer::Next, Calculator::kReciprocalTitle}, // 1/x
    {"", 23, 23, KEY(Key23), Pointer::Next, Calculator::kPercentTotalTitle}, // %T
    {"", 24, 24, KEY(Key24), Pointer::Next, Calculator::kPercentChangeTitle}, // delta %
    {"", 25, 25, KEY(Key25)}, // %
    {"", 30, 30, KEY(Key30)}, // minus
    {"", 40, 40, KEY(Key40)}, // plus
    {"42", 0, 9, KEY(Key4209)}, // FIX with the digit
    {"42", 14, 14, KEY(Key4214)}, // RND
    {"42", 48, 48, KEY(Key4248)}, // SCI, as f . runs live
    {"43", 3, 3, KEY(Key433)}, // n!
    {"43", 4, 4, KEY(Key434)}, // D.MY
    {"43", 5, 5, KEY(Key435)}, // M.DY
    {"43", 21, 21, KEY(Key4321), Pointer::Next, Calculator::kSquareRootTitle}, // square root
    {"43", 22, 22, KEY(Key4322)}, // e^x
    {"43", 23, 23, KEY(Key4323), Pointer::Next, Calculator::kLnTitle}, // LN
    {"43", 24, 24, KEY(Key4324)}, // FRAC
    {"43", 25, 25, KEY(Key4325)}, // INTG

    // Storage registers, register arithmetic and statistics
    {"", 49, 49, KEY(Key49)}, // SIGMA+
    {"43", 49, 49, KEY(Key4349)}, // SIGMA-
    {"45", 49, 49, KEY(Key4549)}, // RCL SIGMA+
    {"43", 0, 0, KEY(Key430), Pointer::Next, Calculator::kMeanTitle}, // mean
    {"43", 1, 1, KEY(Key431)}, // x estimate, r
    {"43", 2, 2, KEY(Key432)}, // y estimate, r
    {"43", 6, 6, KEY(Key436), Pointer::Next, Calculator::kWeightedMeanTitle}, // weighted mean
    {"43", 48, 48, KEY(Key4348)}, // standard deviation
    {"44", 0, 10, KEY(Key44), Pointer::Next, Calculator::kStoTitle}, // STO, register in parVal
    {"45", 0, 9, KEY(Key45), Pointer::Next, Calculator::kRclTitle}, // RCL, register in parVal
    {"45|43", 0, 9, KEY(Key45), Pointer::Next, Calculator::kRclTitle}, // RCL g d runs RCL d, as live
    {"44|48", 0, 9, KEY(Key4448), Pointer::Next, Calculator::kStoDotTitle}, // STO . d
    {"45|48", 0, 9, KEY(Key4548)}, // RCL . d
    {"44", 26, 26, KEY(Key4426)}, // STO EEX
    {"44", 11, 11, KEY(Key4411)}, // STO n
    {"44", 12, 12, KEY(Key4412)}, // STO i
    {"44", 13, 13, KEY(Key4413)}, // STO PV
    {"44", 14, 14, KEY(Key4414)}, // STO PMT
    {"44", 15, 15, KEY(Key4415)}, // STO FV
    {"45", 11, 11, KEY(Key4511)}, // RCL n
    {"45", 12, 12, KEY(Key4512)}, // RCL i
    {"45", 13, 13, KEY(Key4513)}, // RCL PV
    {"45", 14, 14, KEY(Key4514)}, // RCL PMT
    {"45", 15, 15, KEY(Key4515)}, // RCL FV
    {"44|48", 11, 11, KEY(Key4411)}, // STO . n stores as live
    {"44|48", 12, 12, KEY(Key4412)}, // STO . i stores as live
    {"44|48", 13, 13, KEY(Key4413)}, // STO . PV stores as live
    {"44|48", 14, 14, KEY(Key4414)}, // STO . PMT stores as live
    {"44|48", 15, 15, KEY(Key4415)}, // STO . FV stores as live
    {"45|48", 11, 11, KEY(Key4511)}, // RCL . n recalls as live
    {"45|48", 12, 12, KEY(Key4512)}, // RCL . i recalls as live
    {"45|48", 13, 13, KEY(Key4513)}, // RCL . PV recalls as live
    {"45|48", 14, 14, KEY(Key4514)}, // RCL . PMT recalls as live
    {"45|48", 15, 15, KEY(Key4515)}, // RCL . FV recalls as live
    {"44|10", 0, 9, KEY(Key4410)}, // STO divide register
    {"44|10", 11, 11, KEY(Key441011)}, // STO divide n
    {"44|10", 12, 12, KEY(Key441012)}, // STO divide i
    {"44|10", 13, 13, KEY(Key441013)}, // STO divide PV
    {"44|10", 14, 14, KEY(Key441014)}, // STO divide PMT
    {"44|10", 15, 15, KEY(Key441015)}, // STO divide FV
    {"44|20", 0, 9, KEY(Key4420)}, // STO times register
    {"44|20", 11, 11, KEY(Key442011)}, // STO times n
    {"44|20", 12, 12, KEY(Key442012)}, // STO times i
    {"44|20", 13, 13, KEY(Key442013)}, // STO times PV
    {"44|20", 14, 14, KEY(Key442014)}, // STO times PMT
    {"44|20", 15, 15, KEY(Key442015)}, // STO times FV
    {"44|21", 0, 9, KEY(Key4421)}, // STO y^x register
    {"44|21", 11, 11, KEY(Key442111)}, // STO y^x n
    {"44|21", 12, 12, KEY(Key442112)}, // STO y^x i
    {"44|21", 13, 13, KEY(Key442113)}, // STO y^x PV
    {"44|21", 14, 14, KEY(Key442114)}, // STO y^x PMT
    {"44|21", 15, 15, KEY(Key442115)}, // STO y^x FV
    {"44|30", 0, 9, KEY(Key4430)}, // STO minus register
    {"44|30", 11, 11, KEY(Key443011)}, // STO minus n
    {"44|30", 12, 12, KEY(Key443012)}, // STO minus i
    {"44|30", 13, 13, KEY(Key443013)}, // STO minus PV
    {"44|30", 14, 14, KEY(Key443014)}, // STO minus PMT
    {"44|30", 15, 15, KEY(Key443015)}, // STO minus FV
    {"44|40", 0, 9, KEY(Key4440)}, // STO plus register
    {"44|40", 11, 11, KEY(Key444011)}, // STO plus n
    {"44|40", 12, 12, KEY(Key444012)}, // STO plus i
    {"44|40", 13, 13, KEY(Key444013)}, // STO plus PV
    {"44|40", 14, 14, KEY(Key444014)}, // STO plus PMT
    {"44|40", 15, 15, KEY(Key444015)}, // STO plus FV
    {"45|10", 0, 9, KEY(Key4510)}, // RCL divide register
    {"45|10", 11, 11, KEY(Key451011)}, // RCL divide n
    {"45|10", 12, 12, KEY(Key451012)}, // RCL divide i
    {"45|10", 13, 13, KEY(Key451013)}, // RCL divide PV
    {"45|10", 14, 14, KEY(Key451014)}, // RCL divide PMT
    {"45|10", 15, 15, KEY(Key451015)}, // RCL divide FV
    {"45|20", 0, 9, KEY(Key4520)}, // RCL times register
    {"45|20", 11, 11, KEY(Key452011)}, // RCL times n
    {"45|20", 12, 12, KEY(Key452012)}, // RCL times i
    {"45|20", 13, 13, KEY(Key452013)}, // RCL times PV
    {"45|20", 14, 14, KEY(Key452014)}, // RCL times PMT
    {"45|20", 15, 15, KEY(Key452015)}, // RCL times FV
    {"45|21", 0, 9, KEY(Key4521)}, // RCL y^x register
    {"45|21", 11, 11, KEY(Key452111)}, // RCL y^x n
    {"45|21", 12, 12, KEY(Key452112)}, // RCL y^x i
    {"45|21", 13, 13, KEY(Key452113)}, // RCL y^x PV
    {"45|21", 14, 14, KEY(Key452114)}, // RCL y^x PMT
    {"45|21", 15, 15, KEY(Key452115)}, // RCL y^x FV
    {"45|30", 0, 9, KEY(Key4530)}, // RCL minus register
    {"45|30", 11, 11, KEY(Key453011)}, // RCL minus n
    {"45|30", 12, 12, KEY(Key453012)}, // RCL minus i
    {"45|30", 13, 13, KEY(Key453013)}, // RCL minus PV
    {"45|30", 14, 14, KEY(Key453014)}, // RCL minus PMT
    {"45|30", 15, 15, KEY(Key453015)}, // RCL minus FV
    {"45|40", 0, 9, KEY(Key4540)}, // RCL plus register
    {"45|40", 11, 11, KEY(Key454011)}, // RCL plus n
    {"45|40", 12, 12, KEY(Key454012)}, // RCL plus i
    {"45|40", 13, 13, KEY(Key454013)}, // RCL plus PV
    {"45|40", 14, 14, KEY(Key454014)}, // RCL plus PMT
    {"45|40", 15, 15, KEY(Key454015)}, // RCL plus FV

    // Program-control keys
    {"", 31, 31, KEY(Key31)}, // R/S
    {"43", 31, 31, KEY(Key4331)}, // PSE
    {"43|33", 0, 999, KEY(Key4333), Pointer::ByKey}, // GTO, line in parVal
    {"43", 34, 34, KEY(Key4334), Pointer::ByKey}, // x<=y
    {"43", 35, 35, KEY(Key4335), Pointer::ByKey}, // x=0

    // Financial registers, amortization, cash flows
    {"", 11, 11, KEY(Key11)}, // n
    {"", 12, 12, KEY(Key12)}, // i
    {"", 13, 13, KEY(Key13)}, // PV
    {"", 14, 14, KEY(Key14)}, // PMT
    {"", 15, 15, KEY(Key15)}, // FV
    {"42", 11, 11, KEY(Key4211)}, // AMORT
    {"42", 12, 12, KEY(Key4212)}, // INT
    {"42", 13, 13, KEY(Key4213)}, // NPV
    {"42", 15, 15, KEY(Key4215)}, // IRR
    {"42", 34, 34, KEY(Key4234)}, // CLEAR FIN
    {"43", 7, 7, KEY(Key437)}, // BEG
    {"43", 8, 8, KEY(Key438)}, // END
    {"43", 11, 11, KEY(Key4311)}, // 12x
    {"43", 12, 12, KEY(Key4312)}, // 12/
    {"43", 13, 13, KEY(Key4313)}, // CFo
    {"43", 14, 14, KEY(Key4314)}, // CFj
    {"43", 15, 15, KEY(Key4315)}, // Nj
    {"45|43", 11, 11, KEY(Key454311)}, // RCL 12x
    {"45|43", 12, 12, KEY(Key454312)}, // RCL 12/
    {"45|43", 13, 13, KEY(Key454313)}, // RCL CFo
    {"45|43", 14, 14, KEY(Key454314)}, // RCL CFj
    {"45|43", 15, 15, KEY(Key454315)}, // RCL Nj
    {"45|43", 31, 31, KEY(Key454331)}, // IRR from the guess in X

    // Bonds, depreciation and dates
    {"42", 21, 21, KEY(Key4221)}, // PRICE
    {"42", 22, 22, KEY(Key4222)}, // YTM
    {"42", 23, 23, KEY(Key4223)}, // SL
    {"42", 24, 24, KEY(Key4224)}, // SOYD
    {"42", 25, 25, KEY(Key4225)}, // DB
    {"43", 16, 16, KEY(Key4316)}, // DATE
    {"43", 26, 26, KEY(Key4326)}, // delta DYS
};
#undef KEY
// clang-format on

} // namespace

} // namespace Executor

namespace KeyTable {

std::span<const Executor::Row> Rows() {
    return Executor::kRows;
}

void Install() {
    Executor::InstallTable(Rows());
}

} // namespace KeyTable
