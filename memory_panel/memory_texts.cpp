#include "memory_texts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/global_methods.h"
#include "engine/keyboard.h"
#include "engine/keystroke_texts.h"
#include "engine/program.h"
#include "engine/tvm_brain.h"

namespace MemoryTexts {

namespace {

// A line from a loaded file may hold anything; a cell shows one line of
// text, so a control character there, or a Unicode line or paragraph
// separator (at which the list would break the text), becomes a blank.
std::string& OneLine(std::string& text) {
    const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == 0xC2 || c == 0xE2;
    });
    if (plain) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U;
        };
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) { // U+0080..U+009F
            out += ' ';
            i += 1;
        } else if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) { // U+2028, U+2029
            out += ' ';
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    text = std::move(out);
    return text;
}

// Sets the cell to text; whether its text changed.
bool UpdateText(std::string& cell, std::string&& text) {
    if (cell == text) {
        return false;
    }
    cell = std::move(text);
    return true;
}

// The text of a value, made again only when `remake` or when the value is
// not the one it was made from (compared bit for bit: -0 and NaN too);
// whether the text changed.
bool UpdateValueText(std::string& cell, double& madeFrom, double value, bool remake,
                     std::string_view suffix = {}) {
    if (!remake && std::bit_cast<uint64_t>(madeFrom) == std::bit_cast<uint64_t>(value)) {
        return false;
    }
    madeFrom = value;
    std::string text = Global_Methods::Display(value);
    text += suffix;
    return UpdateText(cell, std::move(text));
}

} // namespace

ChangedRows Read(PanelTexts& texts) {
    ChangedRows changed;
    Global_Methods::DisplayFormat format = Global_Methods::CurrentDisplayFormat();
    const bool remake = !texts.filled || !(format == texts.format);
    if (remake) {
        texts.format = std::move(format);
    }

    constexpr size_t kStackCell[kStackRows] = {4, 3, 2, 1, 0};
    for (size_t row = 0; row < kStackRows; ++row) {
        changed.stack[row] = UpdateValueText(texts.stack[row], texts.stackValues[row],
                                             Calculator::Stk[kStackCell[row]], remake);
    }
    if (UpdateText(texts.xLabel, Calculator::bLift ? "X\u2191" : "X")) {
        changed.stack[3] = true;
    }

    const TvmBrain& fin = *Calculator::Fin;
    const double finValues[kFinancialRows] = {fin.N, fin.xI, fin.PV, fin.PMT, fin.FV};
    for (size_t row = 0; row < kFinancialRows; ++row) {
        changed.financial[row] = UpdateValueText(texts.financial[row], texts.financialValues[row],
                                                 finValues[row], remake, row == 1 ? "%" : "");
    }

    for (size_t j = 0; j < Calculator::kRegisters; ++j) {
        const bool value =
            UpdateValueText(texts.registers[j], texts.registerValues[j], Calculator::StoReg[j], remake);
        const bool count = UpdateText(texts.counts[j], std::to_string(Calculator::Nj[j]));
        changed.registers[j] = value || count;
    }

    for (size_t j = 0; j < Calculator::kProgramLines; ++j) {
        const std::string& line = Calculator::PrgLst[j];
        if (texts.filled && texts.programLines[j] == line) {
            continue;
        }
        texts.programLines[j] = line;
        changed.program[j] = true;
        if (j == 0) {
            texts.programKeys[0] = kLogicModeLabel;
            texts.programCodes[0] = line == Calculator::kAlgebraicMark ? "ALG" : "RPN";
            continue;
        }
        const auto number = static_cast<int64_t>(j);
        std::string& codes = texts.programCodes[j];
        codes = ProgramLine::ThreeDigits(number);
        codes += ',';
        if (line.empty()) {
            texts.programKeys[j].clear();
        } else {
            texts.programKeys[j] = Calculator::CodeToKeySeq(line);
            OneLine(texts.programKeys[j]);
            codes += Global_Methods::PrgmDisplay(number);
            OneLine(codes);
        }
    }
    texts.filled = true;
    return changed;
}

} // namespace MemoryTexts

namespace MemoryLayout {

std::array<Rect, kControls> Place(int width, int height) {
    // In double precision and truncated toward zero, as the integer
    // quotient width x 290 / 850 for every width the window can have.
    const auto side = static_cast<int>(std::trunc(width * 290.0 / 850.0));
    const int middle = width - 2 * side;
    const int right = width - side;
    // Below the captions: 270 for a side list, 125 + 20 + 125 for the
    // middle pane's at the design height.
    const int lists = height - 30;
    const int stack = (lists - 20) / 2;
    std::array<Rect, kControls> rects{};
    rects[bckPrg] = {0, 0, side, height};
    rects[bckReg] = {right, 0, side, height};
    rects[bckStkFin] = {side, 0, middle, height};
    rects[stxPrgMem] = {10, 0, side - 20, 20};
    rects[lbPrg] = {10, 20, side - 20, lists};
    rects[stxStack] = {side + 10, 0, middle - 20, 20};
    rects[lbStk] = {side + 10, 20, middle - 20, stack};
    rects[stxFinancial] = {side + 10, 20 + stack, middle - 20, 20};
    rects[lbFin] = {side + 10, 40 + stack, middle - 20, lists - 20 - stack};
    rects[stxStoRegs] = {right + 10, 0, side - 20, 20};
    rects[lbReg] = {right + 10, 20, side - 20, lists};
    return rects;
}

} // namespace MemoryLayout
