#include "register_arith.h"

#include <array>
#include <cstdint>
#include <string>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "guarded_math.h"
#include "registers.h"
#include "tvm_brain.h"

namespace {

using Calculator::Stk;

enum class Direction { Sto, Rcl };
enum class Op { Divide, Multiply, Power, Subtract, Add };

struct Operation {
    Op op;
    const char* symbol; // in the error title and the tape text alike
};

// A target with no field is the storage register named by parVal.
struct Target {
    const char* name;
    double TvmBrain::*field;
};

// Every form is one (direction, operation, target) cell of this table; the
// key functions below only pick their cell.
struct FormTable {
    std::array<Operation, 5> operations;
    std::array<Target, 6> targets;
};

constexpr FormTable kForms{
    {{
        {Op::Divide, "÷"},
        {Op::Multiply, "x"},
        {Op::Power, "^"},
        {Op::Subtract, "-"},
        {Op::Add, "+"},
    }},
    {{
        {"", nullptr},
        {"n", &TvmBrain::N},
        {"i", &TvmBrain::xI},
        {"PV", &TvmBrain::PV},
        {"PMT", &TvmBrain::PMT},
        {"FV", &TvmBrain::FV},
    }},
};

constexpr int64_t kLastArithCell = 9;

std::string DirectionName(Direction dir) {
    return dir == Direction::Sto ? "STO" : "RCL";
}

std::string Title(Direction dir, const Operation& op, const Target& target) {
    return "ERROR: '" + DirectionName(dir) + op.symbol + target.name + "' operation";
}

std::string KeysText(Direction dir, const Operation& op) {
    return "[ " + DirectionName(dir) + " ][ " + op.symbol + " ] ";
}

// ÷ and yˣ: the forms that call a guarded routine and then test bError, so
// an error already pending when the key began also keeps the result out.
bool Guarded(const Operation& op) {
    return op.op == Op::Divide || op.op == Op::Power;
}

// a op b; ÷ and yˣ go through the guarded routines, which raise the error
// protocol and leave the caller to test bError.
double Combine(Op op, double a, double b) {
    switch (op) {
    case Op::Divide:
        return Global_Methods::divideBy(a, b);
    case Op::Multiply:
        return a * b;
    case Op::Power:
        return Global_Methods::raiseTo(a, b);
    case Op::Subtract:
        return a - b;
    case Op::Add:
        return a + b;
    }
    return a;
}

void StoreRegister(const Operation& op, const Target& target) {
    const std::string text = Calculator::parVal;
    Calculator::EndOfEditing();
    const std::string title = Title(Direction::Sto, op, target);
    Global_Variables::errTitle = title;
    const double x = Stk[1];
    if (op.op == Op::Divide && x == 0) {
        Global_Methods::RaiseError(title, "'STO÷' with stack-X = 0.0");
        return;
    }
    const auto index = Registers::CheckedCell(text, 0, kLastArithCell, title);
    if (!index) {
        return;
    }
    double& cell = Calculator::StoReg[*index];
    // X is known not to be 0 here, so STO ÷ divides plainly.
    const double result = op.op == Op::Divide ? cell / x : Combine(op.op, cell, x);
    if (op.op == Op::Power && Global_Variables::bError) {
        return;
    }
    cell = result;
    const int width = op.op == Op::Divide ? 2 : 1;
    Calculator::PrintLine(
        KeysText(Direction::Sto, op) + Registers::PaddedIndex(static_cast<int64_t>(*index), width), x);
}

void StoreFinancial(const Operation& op, const Target& target) {
    Calculator::EndOfEditing();
    const bool guarded = Guarded(op);
    if (guarded) {
        Global_Variables::errTitle = Title(Direction::Sto, op, target);
    }
    double& field = Calculator::Fin->*target.field;
    const double result = Combine(op.op, field, Stk[1]);
    if (guarded && Global_Variables::bError) {
        return;
    }
    field = result;
    Calculator::PrintLine(KeysText(Direction::Sto, op) + "[ " + target.name + " ]", Stk[1]);
}

void RecallRegister(const Operation& op, const Target& target) {
    const std::string text = Calculator::parVal;
    const std::string title = Title(Direction::Rcl, op, target);
    Global_Variables::errTitle = title;
    const auto index = Registers::CheckedCell(text, 0, kLastArithCell, title);
    if (!index) {
        Calculator::EndOfEditing();
        return;
    }
    const double result = Combine(op.op, Stk[1], Calculator::StoReg[*index]);
    if (Guarded(op) && Global_Variables::bError) {
        Calculator::EndOfEditing();
        return;
    }
    Stk[1] = result;
    Calculator::EndOfEditing();
    Calculator::PrintLine(KeysText(Direction::Rcl, op) +
                              Registers::PaddedIndex(static_cast<int64_t>(*index), 1) + " =",
                          Stk[1]);
}

void RecallFinancial(const Operation& op, const Target& target) {
    const bool guarded = Guarded(op);
    if (guarded) {
        Global_Variables::errTitle = Title(Direction::Rcl, op, target);
    }
    const double result = Combine(op.op, Stk[1], Calculator::Fin->*target.field);
    if (guarded && Global_Variables::bError) {
        Calculator::EndOfEditing();
        return;
    }
    Stk[1] = result;
    Calculator::EndOfEditing();
    Calculator::PrintLine(KeysText(Direction::Rcl, op) + "[ " + target.name + " ] =", Stk[1]);
}

template <Direction Dir, size_t OpRow, size_t TargetRow> void Form() {
    constexpr const Operation& op = kForms.operations[OpRow];
    constexpr const Target& target = kForms.targets[TargetRow];
    if constexpr (Dir == Direction::Sto) {
        if constexpr (target.field == nullptr) {
            StoreRegister(op, target);
        } else {
            StoreFinancial(op, target);
        }
    } else {
        if constexpr (target.field == nullptr) {
            RecallRegister(op, target);
        } else {
            RecallFinancial(op, target);
        }
    }
}

constexpr auto kSto = Direction::Sto;
constexpr auto kRcl = Direction::Rcl;

} // namespace

namespace Calculator {

// Rows of the operation table: 0 ÷, 1 ×, 2 yˣ, 3 −, 4 +; rows of the
// target table: 0 register, 1 n, 2 i, 3 PV, 4 PMT, 5 FV.
void Key4410() {
    Form<kSto, 0, 0>();
}
void Key441011() {
    Form<kSto, 0, 1>();
}
void Key441012() {
    Form<kSto, 0, 2>();
}
void Key441013() {
    Form<kSto, 0, 3>();
}
void Key441014() {
    Form<kSto, 0, 4>();
}
void Key441015() {
    Form<kSto, 0, 5>();
}
void Key4420() {
    Form<kSto, 1, 0>();
}
void Key442011() {
    Form<kSto, 1, 1>();
}
void Key442012() {
    Form<kSto, 1, 2>();
}
void Key442013() {
    Form<kSto, 1, 3>();
}
void Key442014() {
    Form<kSto, 1, 4>();
}
void Key442015() {
    Form<kSto, 1, 5>();
}
void Key4421() {
    Form<kSto, 2, 0>();
}
void Key442111() {
    Form<kSto, 2, 1>();
}
void Key442112() {
    Form<kSto, 2, 2>();
}
void Key442113() {
    Form<kSto, 2, 3>();
}
void Key442114() {
    Form<kSto, 2, 4>();
}
void Key442115() {
    Form<kSto, 2, 5>();
}
void Key4430() {
    Form<kSto, 3, 0>();
}
void Key443011() {
    Form<kSto, 3, 1>();
}
void Key443012() {
    Form<kSto, 3, 2>();
}
void Key443013() {
    Form<kSto, 3, 3>();
}
void Key443014() {
    Form<kSto, 3, 4>();
}
void Key443015() {
    Form<kSto, 3, 5>();
}
void Key4440() {
    Form<kSto, 4, 0>();
}
void Key444011() {
    Form<kSto, 4, 1>();
}
void Key444012() {
    Form<kSto, 4, 2>();
}
void Key444013() {
    Form<kSto, 4, 3>();
}
void Key444014() {
    Form<kSto, 4, 4>();
}
void Key444015() {
    Form<kSto, 4, 5>();
}

void Key4510() {
    Form<kRcl, 0, 0>();
}
void Key451011() {
    Form<kRcl, 0, 1>();
}
void Key451012() {
    Form<kRcl, 0, 2>();
}
void Key451013() {
    Form<kRcl, 0, 3>();
}
void Key451014() {
    Form<kRcl, 0, 4>();
}
void Key451015() {
    Form<kRcl, 0, 5>();
}
void Key4520() {
    Form<kRcl, 1, 0>();
}
void Key452011() {
    Form<kRcl, 1, 1>();
}
void Key452012() {
    Form<kRcl, 1, 2>();
}
void Key452013() {
    Form<kRcl, 1, 3>();
}
void Key452014() {
    Form<kRcl, 1, 4>();
}
void Key452015() {
    Form<kRcl, 1, 5>();
}
void Key4521() {
    Form<kRcl, 2, 0>();
}
void Key452111() {
    Form<kRcl, 2, 1>();
}
void Key452112() {
    Form<kRcl, 2, 2>();
}
void Key452113() {
    Form<kRcl, 2, 3>();
}
void Key452114() {
    Form<kRcl, 2, 4>();
}
void Key452115() {
    Form<kRcl, 2, 5>();
}
void Key4530() {
    Form<kRcl, 3, 0>();
}
void Key453011() {
    Form<kRcl, 3, 1>();
}
void Key453012() {
    Form<kRcl, 3, 2>();
}
void Key453013() {
    Form<kRcl, 3, 3>();
}
void Key453014() {
    Form<kRcl, 3, 4>();
}
void Key453015() {
    Form<kRcl, 3, 5>();
}
void Key4540() {
    Form<kRcl, 4, 0>();
}
void Key454011() {
    Form<kRcl, 4, 1>();
}
void Key454012() {
    Form<kRcl, 4, 2>();
}
void Key454013() {
    Form<kRcl, 4, 3>();
}
void Key454014() {
    Form<kRcl, 4, 4>();
}
void Key454015() {
    Form<kRcl, 4, 5>();
}

} // namespace Calculator
