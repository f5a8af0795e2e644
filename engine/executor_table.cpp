// The dispatch table of the program executor: one row per key function a
// program line can run. Every sequence the keyboard can record has a row,
// and runs the function the same keys run live.
//
// To add a key function: include its header and replace `"KeyNN", nullptr`
// in its row by KEY(KeyNN), which keeps the name and the function together.
// Keep each module's rows in its own block.
#include "executor.h"

#include "arithmetic_keys.h"
#include "math_keys.h"

namespace Executor {

namespace {

#define KEY(name) #name, Call < Calculator::name>

// clang-format off
constexpr Row kRows[] = {
    // Number entry, stack and clear keys
    {"", 0, 9, "Key0_9", nullptr}, // digit keys, given the digit
    {"", 16, 16, "Key16", nullptr}, // CHS
    {"", 26, 26, "Key26", nullptr}, // EEX
    {"", 48, 48, "Key48", nullptr}, // decimal point
    {"", 33, 33, "Key33", nullptr}, // R down
    {"", 34, 34, "Key34", nullptr}, // x<>y
    {"", 36, 36, "Key36", nullptr}, // ENTER
    {"43", 36, 36, "Key4336", nullptr}, // LST X
    {"", 35, 35, "Key35", nullptr}, // CLX
    {"42", 32, 32, "Key4232", nullptr}, // CLEAR SIGMA
    {"42", 35, 35, "Key4235", nullptr}, // CLEAR REG

    // Arithmetic, maths and mode keys
    {"", 10, 10, KEY(Key10)}, // divide
    {"", 20, 20, KEY(Key20)}, // times
    {"", 21, 21, KEY(Key21)}, // y^x
    {"", 22, 22, KEY(Key22)}, // 1/x
    {"", 23, 23, KEY(Key23)}, // %T
    {"", 24, 24, KEY(Key24)}, // delta %
    {"", 25, 25, KEY(Key25)}, // %
    {"", 30, 30, KEY(Key30)}, // minus
    {"", 40, 40, KEY(Key40)}, // plus
    {"42", 0, 9, KEY(Key4209)}, // FIX with the digit
    {"42", 14, 14, KEY(Key4214)}, // RND
    {"42", 48, 48, KEY(Key4248)}, // SCI, as f . runs live
    {"43", 3, 3, KEY(Key433)}, // n!
    {"43", 4, 4, KEY(Key434)}, // D.MY
    {"43", 5, 5, KEY(Key435)}, // M.DY
    {"43", 21, 21, KEY(Key4321)}, // square root
    {"43", 22, 22, KEY(Key4322)}, // e^x
    {"43", 23, 23, KEY(Key4323)}, // LN
    {"43", 24, 24, KEY(Key4324)}, // FRAC
    {"43", 25, 25, KEY(Key4325)}, // INTG

    // Storage registers, register arithmetic and statistics
    {"", 49, 49, "Key49", nullptr}, // SIGMA+
    {"43", 49, 49, "Key4349", nullptr}, // SIGMA-
    {"45", 49, 49, "Key4549", nullptr}, // RCL SIGMA+
    {"43", 0, 0, "Key430", nullptr}, // mean
    {"43", 1, 1, "Key431", nullptr}, // x estimate, r
    {"43", 2, 2, "Key432", nullptr}, // y estimate, r
    {"43", 6, 6, "Key436", nullptr}, // weighted mean
    {"43", 48, 48, "Key4348", nullptr}, // standard deviation
    {"44", 0, 10, "Key44", nullptr}, // STO, register in parVal
    {"45", 0, 9, "Key45", nullptr}, // RCL, register in parVal
    {"45|43", 0, 9, "Key45", nullptr}, // RCL g d runs RCL d, as live
    {"44|48", 0, 9, "Key4448", nullptr}, // STO . d
    {"45|48", 0, 9, "Key4548", nullptr}, // RCL . d
    {"44", 26, 26, "Key4426", nullptr}, // STO EEX
    {"44", 11, 11, "Key4411", nullptr}, // STO n
    {"44", 12, 12, "Key4412", nullptr}, // STO i
    {"44", 13, 13, "Key4413", nullptr}, // STO PV
    {"44", 14, 14, "Key4414", nullptr}, // STO PMT
    {"44", 15, 15, "Key4415", nullptr}, // STO FV
    {"45", 11, 11, "Key4511", nullptr}, // RCL n
    {"45", 12, 12, "Key4512", nullptr}, // RCL i
    {"45", 13, 13, "Key4513", nullptr}, // RCL PV
    {"45", 14, 14, "Key4514", nullptr}, // RCL PMT
    {"45", 15, 15, "Key4515", nullptr}, // RCL FV
    {"44|48", 11, 11, "Key4411", nullptr}, // STO . n stores as live
    {"44|48", 12, 12, "Key4412", nullptr}, // STO . i stores as live
    {"44|48", 13, 13, "Key4413", nullptr}, // STO . PV stores as live
    {"44|48", 14, 14, "Key4414", nullptr}, // STO . PMT stores as live
    {"44|48", 15, 15, "Key4415", nullptr}, // STO . FV stores as live
    {"45|48", 11, 11, "Key4511", nullptr}, // RCL . n recalls as live
    {"45|48", 12, 12, "Key4512", nullptr}, // RCL . i recalls as live
    {"45|48", 13, 13, "Key4513", nullptr}, // RCL . PV recalls as live
    {"45|48", 14, 14, "Key4514", nullptr}, // RCL . PMT recalls as live
    {"45|48", 15, 15, "Key4515", nullptr}, // RCL . FV recalls as live
    {"44|10", 0, 9, "Key4410", nullptr}, // STO divide register
    {"44|10", 11, 11, "Key441011", nullptr}, // STO divide n
    {"44|10", 12, 12, "Key441012", nullptr}, // STO divide i
    {"44|10", 13, 13, "Key441013", nullptr}, // STO divide PV
    {"44|10", 14, 14, "Key441014", nullptr}, // STO divide PMT
    {"44|10", 15, 15, "Key441015", nullptr}, // STO divide FV
    {"44|20", 0, 9, "Key4420", nullptr}, // STO times register
    {"44|20", 11, 11, "Key442011", nullptr}, // STO times n
    {"44|20", 12, 12, "Key442012", nullptr}, // STO times i
    {"44|20", 13, 13, "Key442013", nullptr}, // STO times PV
    {"44|20", 14, 14, "Key442014", nullptr}, // STO times PMT
    {"44|20", 15, 15, "Key442015", nullptr}, // STO times FV
    {"44|21", 0, 9, "Key4421", nullptr}, // STO y^x register
    {"44|21", 11, 11, "Key442111", nullptr}, // STO y^x n
    {"44|21", 12, 12, "Key442112", nullptr}, // STO y^x i
    {"44|21", 13, 13, "Key442113", nullptr}, // STO y^x PV
    {"44|21", 14, 14, "Key442114", nullptr}, // STO y^x PMT
    {"44|21", 15, 15, "Key442115", nullptr}, // STO y^x FV
    {"44|30", 0, 9, "Key4430", nullptr}, // STO minus register
    {"44|30", 11, 11, "Key443011", nullptr}, // STO minus n
    {"44|30", 12, 12, "Key443012", nullptr}, // STO minus i
    {"44|30", 13, 13, "Key443013", nullptr}, // STO minus PV
    {"44|30", 14, 14, "Key443014", nullptr}, // STO minus PMT
    {"44|30", 15, 15, "Key443015", nullptr}, // STO minus FV
    {"44|40", 0, 9, "Key4440", nullptr}, // STO plus register
    {"44|40", 11, 11, "Key444011", nullptr}, // STO plus n
    {"44|40", 12, 12, "Key444012", nullptr}, // STO plus i
    {"44|40", 13, 13, "Key444013", nullptr}, // STO plus PV
    {"44|40", 14, 14, "Key444014", nullptr}, // STO plus PMT
    {"44|40", 15, 15, "Key444015", nullptr}, // STO plus FV
    {"45|10", 0, 9, "Key4510", nullptr}, // RCL divide register
    {"45|10", 11, 11, "Key451011", nullptr}, // RCL divide n
    {"45|10", 12, 12, "Key451012", nullptr}, // RCL divide i
    {"45|10", 13, 13, "Key451013", nullptr}, // RCL divide PV
    {"45|10", 14, 14, "Key451014", nullptr}, // RCL divide PMT
    {"45|10", 15, 15, "Key451015", nullptr}, // RCL divide FV
    {"45|20", 0, 9, "Key4520", nullptr}, // RCL times register
    {"45|20", 11, 11, "Key452011", nullptr}, // RCL times n
    {"45|20", 12, 12, "Key452012", nullptr}, // RCL times i
    {"45|20", 13, 13, "Key452013", nullptr}, // RCL times PV
    {"45|20", 14, 14, "Key452014", nullptr}, // RCL times PMT
    {"45|20", 15, 15, "Key452015", nullptr}, // RCL times FV
    {"45|21", 0, 9, "Key4521", nullptr}, // RCL y^x register
    {"45|21", 11, 11, "Key452111", nullptr}, // RCL y^x n
    {"45|21", 12, 12, "Key452112", nullptr}, // RCL y^x i
    {"45|21", 13, 13, "Key452113", nullptr}, // RCL y^x PV
    {"45|21", 14, 14, "Key452114", nullptr}, // RCL y^x PMT
    {"45|21", 15, 15, "Key452115", nullptr}, // RCL y^x FV
    {"45|30", 0, 9, "Key4530", nullptr}, // RCL minus register
    {"45|30", 11, 11, "Key453011", nullptr}, // RCL minus n
    {"45|30", 12, 12, "Key453012", nullptr}, // RCL minus i
    {"45|30", 13, 13, "Key453013", nullptr}, // RCL minus PV
    {"45|30", 14, 14, "Key453014", nullptr}, // RCL minus PMT
    {"45|30", 15, 15, "Key453015", nullptr}, // RCL minus FV
    {"45|40", 0, 9, "Key4540", nullptr}, // RCL plus register
    {"45|40", 11, 11, "Key454011", nullptr}, // RCL plus n
    {"45|40", 12, 12, "Key454012", nullptr}, // RCL plus i
    {"45|40", 13, 13, "Key454013", nullptr}, // RCL plus PV
    {"45|40", 14, 14, "Key454014", nullptr}, // RCL plus PMT
    {"45|40", 15, 15, "Key454015", nullptr}, // RCL plus FV

    // Program-control keys
    {"", 31, 31, "Key31", nullptr}, // R/S
    {"43", 31, 31, "Key4331", nullptr}, // PSE
    {"43|33", 0, 999, "Key4333", nullptr, Pointer::ByKey}, // GTO, line in parVal
    {"43", 34, 34, "Key4334", nullptr, Pointer::ByKey}, // x<=y
    {"43", 35, 35, "Key4335", nullptr, Pointer::ByKey}, // x=0

    // Financial registers, amortization, cash flows
    {"", 11, 11, "Key11", nullptr}, // n
    {"", 12, 12, "Key12", nullptr}, // i
    {"", 13, 13, "Key13", nullptr}, // PV
    {"", 14, 14, "Key14", nullptr}, // PMT
    {"", 15, 15, "Key15", nullptr}, // FV
    {"42", 11, 11, "Key4211", nullptr}, // AMORT
    {"42", 12, 12, "Key4212", nullptr}, // INT
    {"42", 13, 13, "Key4213", nullptr}, // NPV
    {"42", 15, 15, "Key4215", nullptr}, // IRR
    {"42", 34, 34, "Key4234", nullptr}, // CLEAR FIN
    {"43", 7, 7, "Key437", nullptr}, // BEG
    {"43", 8, 8, "Key438", nullptr}, // END
    {"43", 11, 11, "Key4311", nullptr}, // 12x
    {"43", 12, 12, "Key4312", nullptr}, // 12/
    {"43", 13, 13, "Key4313", nullptr}, // CFo
    {"43", 14, 14, "Key4314", nullptr}, // CFj
    {"43", 15, 15, "Key4315", nullptr}, // Nj
    {"45|43", 11, 11, "Key454311", nullptr}, // RCL 12x
    {"45|43", 12, 12, "Key454312", nullptr}, // RCL 12/
    {"45|43", 13, 13, "Key454313", nullptr}, // RCL CFo
    {"45|43", 14, 14, "Key454314", nullptr}, // RCL CFj
    {"45|43", 15, 15, "Key454315", nullptr}, // RCL Nj
    {"45|43", 31, 31, "Key454331", nullptr}, // IRR from the guess in X

    // Bonds, depreciation and dates
    {"42", 21, 21, "Key4221", nullptr}, // PRICE
    {"42", 22, 22, "Key4222", nullptr}, // YTM
    {"42", 23, 23, "Key4223", nullptr}, // SL
    {"42", 24, 24, "Key4224", nullptr}, // SOYD
    {"42", 25, 25, "Key4225", nullptr}, // DB
    {"43", 16, 16, "Key4316", nullptr}, // DATE
    {"43", 26, 26, "Key4326", nullptr}, // delta DYS
};
// clang-format on

#undef KEY

} // namespace

std::span<const Row> Table() {
    return kRows;
}

} // namespace Executor
