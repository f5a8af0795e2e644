#include "register_arith.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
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

// Every form is one (direction, operation, target) cell of this table; Run
// picks the cell by the form's key codes.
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

static_assert(kForms.operations.size() == RegisterArith::kOperationCodes.size());
static_assert(kForms.targets.size() == RegisterArith::kTargetCodes.size());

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

// The row of a valid code in its table of codes.
template <size_t Size> size_t RowOf(const std::array<int, Size>& codes, int code) {
    return static_cast<size_t>(std::ranges::find(codes, code) - codes.begin());
}

} // namespace

namespace RegisterArith {

void Run(Form form) {
    if (!IsForm(form)) {
        throw std::invalid_argument("no register arithmetic " + std::to_string(form.dir) + "|" +
                                    std::to_string(form.op) + "|" + std::to_string(form.target));
    }
    const Operation& op = kForms.operations[RowOf(kOperationCodes, form.op)];
    const Target& target = kForms.targets[RowOf(kTargetCodes, form.target)];
    if (form.dir == 44) {
        if (target.field == nullptr) {
            StoreRegister(op, target);
        } else {
            StoreFinancial(op, target);
        }
    } else {
        if (target.field == nullptr) {
            RecallRegister(op, target);
        } else {
            RecallFinancial(op, target);
        }
    }
}

} // namespace RegisterArith
