// Register arithmetic: STO op target makes target = target op X and leaves
// X alone; RCL op target makes X = X op target and leaves the register
// alone. op is ÷ (10), × (20), yˣ (21), − (30) or + (40); target is a
// storage register R0-R9 (digit in Calculator::parVal) or n, i, PV, PMT, FV
// (codes 11-15, fields of Calculator::Fin read and written as plain numbers:
// i is in percent, so STO × i with i = 5, X = 2 makes i = 10).
//
// Every form runs EndOfEditing exactly once, never lifts or drops the stack,
// never touches LAST X or the undo list, prints at most one tape row (only
// on success, never a typed-number row) and leaves LastFn empty. The forms
// that can fail write their error title before they test, so the title
// stays after a success.
#pragma once

#include <algorithm>
#include <array>

namespace RegisterArith {

// A form by its key codes: dir 44 STO or 45 RCL; op 10 ÷, 20 ×, 21 yˣ,
// 30 −, 40 +; target 0 for a storage register or 11..15 for n, i, PV, PMT,
// FV.
struct Form {
    int dir;
    int op;
    int target;
};

// The codes of the operations and targets, in the order of the tables the
// forms are run from.
inline constexpr std::array<int, 5> kOperationCodes{10, 20, 21, 30, 40};
inline constexpr std::array<int, 6> kTargetCodes{0, 11, 12, 13, 14, 15};

constexpr bool IsForm(Form form) {
    return (form.dir == 44 || form.dir == 45) &&
           std::ranges::find(kOperationCodes, form.op) != kOperationCodes.end() &&
           std::ranges::find(kTargetCodes, form.target) != kTargetCodes.end();
}

// Runs one form; a form IsForm refuses throws std::invalid_argument before
// anything changes.
void Run(Form form);

// The key function of one form, for the key table and the direct calls.
template <int Dir, int Op, int Target> void Key() {
    static_assert(IsForm({Dir, Op, Target}));
    Run({Dir, Op, Target});
}

} // namespace RegisterArith

namespace Calculator {

// The key functions of the sixty forms, named by their key sequences.
inline constexpr auto Key4410 = &RegisterArith::Key<44, 10, 0>;
inline constexpr auto Key441011 = &RegisterArith::Key<44, 10, 11>;
inline constexpr auto Key441012 = &RegisterArith::Key<44, 10, 12>;
inline constexpr auto Key441013 = &RegisterArith::Key<44, 10, 13>;
inline constexpr auto Key441014 = &RegisterArith::Key<44, 10, 14>;
inline constexpr auto Key441015 = &RegisterArith::Key<44, 10, 15>;
inline constexpr auto Key4420 = &RegisterArith::Key<44, 20, 0>;
inline constexpr auto Key442011 = &RegisterArith::Key<44, 20, 11>;
inline constexpr auto Key442012 = &RegisterArith::Key<44, 20, 12>;
inline constexpr auto Key442013 = &RegisterArith::Key<44, 20, 13>;
inline constexpr auto Key442014 = &RegisterArith::Key<44, 20, 14>;
inline constexpr auto Key442015 = &RegisterArith::Key<44, 20, 15>;
inline constexpr auto Key4421 = &RegisterArith::Key<44, 21, 0>;
inline constexpr auto Key442111 = &RegisterArith::Key<44, 21, 11>;
inline constexpr auto Key442112 = &RegisterArith::Key<44, 21, 12>;
inline constexpr auto Key442113 = &RegisterArith::Key<44, 21, 13>;
inline constexpr auto Key442114 = &RegisterArith::Key<44, 21, 14>;
inline constexpr auto Key442115 = &RegisterArith::Key<44, 21, 15>;
inline constexpr auto Key4430 = &RegisterArith::Key<44, 30, 0>;
inline constexpr auto Key443011 = &RegisterArith::Key<44, 30, 11>;
inline constexpr auto Key443012 = &RegisterArith::Key<44, 30, 12>;
inline constexpr auto Key443013 = &RegisterArith::Key<44, 30, 13>;
inline constexpr auto Key443014 = &RegisterArith::Key<44, 30, 14>;
inline constexpr auto Key443015 = &RegisterArith::Key<44, 30, 15>;
inline constexpr auto Key4440 = &RegisterArith::Key<44, 40, 0>;
inline constexpr auto Key444011 = &RegisterArith::Key<44, 40, 11>;
inline constexpr auto Key444012 = &RegisterArith::Key<44, 40, 12>;
inline constexpr auto Key444013 = &RegisterArith::Key<44, 40, 13>;
inline constexpr auto Key444014 = &RegisterArith::Key<44, 40, 14>;
inline constexpr auto Key444015 = &RegisterArith::Key<44, 40, 15>;

inline constexpr auto Key4510 = &RegisterArith::Key<45, 10, 0>;
inline constexpr auto Key451011 = &RegisterArith::Key<45, 10, 11>;
inline constexpr auto Key451012 = &RegisterArith::Key<45, 10, 12>;
inline constexpr auto Key451013 = &RegisterArith::Key<45, 10, 13>;
inline constexpr auto Key451014 = &RegisterArith::Key<45, 10, 14>;
inline constexpr auto Key451015 = &RegisterArith::Key<45, 10, 15>;
inline constexpr auto Key4520 = &RegisterArith::Key<45, 20, 0>;
inline constexpr auto Key452011 = &RegisterArith::Key<45, 20, 11>;
inline constexpr auto Key452012 = &RegisterArith::Key<45, 20, 12>;
inline constexpr auto Key452013 = &RegisterArith::Key<45, 20, 13>;
inline constexpr auto Key452014 = &RegisterArith::Key<45, 20, 14>;
inline constexpr auto Key452015 = &RegisterArith::Key<45, 20, 15>;
inline constexpr auto Key4521 = &RegisterArith::Key<45, 21, 0>;
inline constexpr auto Key452111 = &RegisterArith::Key<45, 21, 11>;
inline constexpr auto Key452112 = &RegisterArith::Key<45, 21, 12>;
inline constexpr auto Key452113 = &RegisterArith::Key<45, 21, 13>;
inline constexpr auto Key452114 = &RegisterArith::Key<45, 21, 14>;
inline constexpr auto Key452115 = &RegisterArith::Key<45, 21, 15>;
inline constexpr auto Key4530 = &RegisterArith::Key<45, 30, 0>;
inline constexpr auto Key453011 = &RegisterArith::Key<45, 30, 11>;
inline constexpr auto Key453012 = &RegisterArith::Key<45, 30, 12>;
inline constexpr auto Key453013 = &RegisterArith::Key<45, 30, 13>;
inline constexpr auto Key453014 = &RegisterArith::Key<45, 30, 14>;
inline constexpr auto Key453015 = &RegisterArith::Key<45, 30, 15>;
inline constexpr auto Key4540 = &RegisterArith::Key<45, 40, 0>;
inline constexpr auto Key454011 = &RegisterArith::Key<45, 40, 11>;
inline constexpr auto Key454012 = &RegisterArith::Key<45, 40, 12>;
inline constexpr auto Key454013 = &RegisterArith::Key<45, 40, 13>;
inline constexpr auto Key454014 = &RegisterArith::Key<45, 40, 14>;
inline constexpr auto Key454015 = &RegisterArith::Key<45, 40, 15>;

} // namespace Calculator
