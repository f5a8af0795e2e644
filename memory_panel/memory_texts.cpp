#include "memory_texts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/global_methods.h"
#include "engine/keyboard.h"
#include "engine/keystroke_texts.h"
#include "engine/program.h"
#include "finance/tvm_brain.h"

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

} // namespace

void Read(PanelTexts& texts) {
    using Global_Methods::Display;
    constexpr size_t kStackCell[kStackRows] = {4, 3, 2, 1, 0};
    for (size_t row = 0; row < kStackRows; ++row) {
        texts.stack[row] = Display(Calculator::Stk[kStackCell[row]]);
    }
    texts.xLabel = Calculator::bLift ? "X\u2191" : "X";

    const TvmBrain& fin = *Calculator::Fin;
    texts.financial = {Display(fin.N), Display(fin.xI) + "%", Display(fin.PV), Display(fin.PMT),
                       Display(fin.FV)};

    for (size_t j = 0; j < Calculator::kRegisters; ++j) {
        texts.registers[j] = Display(Calculator::StoReg[j]);
        texts.counts[j] = std::to_string(Calculator::Nj[j]);
    }

    texts.programKeys[0] = kLogicModeLabel;
    texts.programCodes[0] = Calculator::PrgLst[0] == Calculator::kAlgebraicMark ? "ALG" : "RPN";
    for (size_t j = 1; j < Calculator::kProgramLines; ++j) {
        const std::string& line = Calculator::PrgLst[j];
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
}

} // namespace MemoryTexts

namespace MemoryLayout {

std::array<Rect, kControls> Place(int width) {
    // In double precision and truncated toward zero, as the integer
    // quotient width x 290 / 850 for every width the window can have.
    const auto side = static_cast<int>(std::trunc(width * 290.0 / 850.0));
    const int middle = width - 2 * side;
    const int right = width - side;
    std::array<Rect, kControls> rects{};
    rects[bckPrg] = {0, 0, side, kDesignHeight};
    rects[bckReg] = {right, 0, side, kDesignHeight};
    rects[bckStkFin] = {side, 0, middle, kDesignHeight};
    rects[stxPrgMem] = {10, 0, side - 20, 20};
    rects[lbPrg] = {10, 20, side - 20, 270};
    rects[stxStack] = {side + 10, 0, middle - 20, 20};
    rects[lbStk] = {side + 10, 20, middle - 20, 125};
    rects[stxFinancial] = {side + 10, 145, middle - 20, 20};
    rects[lbFin] = {side + 10, 165, middle - 20, 125};
    rects[stxStoRegs] = {right + 10, 0, side - 20, 20};
    rects[lbReg] = {right + 10, 20, side - 20, 270};
    return rects;
}

} // namespace MemoryLayout
