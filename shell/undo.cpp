/*
 * Undo records are bar-separated texts: "STK|cell|value", "REG|cell|value|count",
 * "FIN|name|value", or "DEL|" followed by the typed text. Latest() reads the pending key marker
 * (LastFn) and the bUndo flag, and does a dry run over the records, parsing them without applying
 * any. CanUndo() and Undo() both go through Latest(), so Undo() applies only records that have
 * already passed that check. Each successful undo then clears the records.
 */
#include "undo.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calculator.h"
#include "engine/entry.h"
#include "engine/numtext.h"
#include "engine/tvm_brain.h"

namespace UndoRecords {

namespace {

using namespace Calculator;

constexpr std::string_view kClxMarker = "35";
constexpr std::string_view kClearSigmaMarker = "42|32";
constexpr std::string_view kClearRegMarker = "42|35";
constexpr std::string_view kClearFinMarker = "42|34";
constexpr std::string_view kDeleteRecord = "DEL|";

// Splits on every bar and keeps empty fields: "STK|2|" gives "STK", "2" and "", and a text with no
// bar gives one field.
std::vector<std::string_view> Fields(std::string_view record) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = record.find('|', start);
        fields.push_back(record.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            return fields;
        }
        start = bar + 1;
    }
}

// Numbers as the records hold them (shortest round trip, "inf" and "nan"
// included).
std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "1.5x" stops at 'x' and is refused.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<size_t> Cell(std::string_view text, size_t size) {
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must index the array: with a size of 5, "4" passes and "5" is refused.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value >= size) {
        return std::nullopt;
    }
    return value;
}

double* FinancialRegister(std::string_view name) {
    if (name == "N")
        return &Fin->N;
    if (name == "I")
        return &Fin->xI;
    if (name == "PV")
        return &Fin->PV;
    if (name == "PMT")
        return &Fin->PMT;
    if (name == "FV")
        return &Fin->FV;
    return nullptr;
}

// Reads one clearing record and, when apply is set, puts its value back.
bool Restore(std::string_view record, bool apply) {
    const std::vector<std::string_view> f = Fields(record);
    if (f.size() == 3 && f[0] == "STK") {
        const auto cell = Cell(f[1], Stk.size());
        const auto value = Number(f[2]);
        if (!cell || !value)
            return false;
        if (apply)
            Stk[*cell] = *value;
        return true;
    }
    if (f.size() == 4 && f[0] == "REG") {
        const auto cell = Cell(f[1], StoReg.size());
        const auto value = Number(f[2]);
        const auto count = Number(f[3]);
        // The repeat count is range-checked as a double before it becomes the integer stored in
        // Nj.
        if (!cell || !value || !count || *count < 1 || *count > 99)
            return false;
        if (apply) {
            StoReg[*cell] = *value;
            Nj[*cell] = static_cast<int64_t>(*count);
        }
        return true;
    }
    if (f.size() == 3 && f[0] == "FIN") {
        double* target = FinancialRegister(f[1]);
        const auto value = Number(f[2]);
        if (target == nullptr || !value)
            return false;
        if (apply)
            *target = *value;
        return true;
    }
    return false;
}

enum class Action { None, Clear, LastClear, Delete };

// Which records the latest action left, when they all read back.
Action Latest() {
    if (!bUndo || UndoStack.empty()) {
        return Action::None;
    }
    // CLX restores only the last record, the single value it cleared.
    if (LastFn == kClxMarker) {
        return Restore(UndoStack.back(), false) ? Action::LastClear : Action::None;
    }
    // The clearing keys are all or nothing: one unreadable record makes Latest() return None, so
    // Undo() applies none of them.
    if (LastFn == kClearSigmaMarker || LastFn == kClearRegMarker || LastFn == kClearFinMarker) {
        for (const std::string& record : UndoStack) {
            if (!Restore(record, false)) {
                return Action::None;
            }
        }
        return Action::Clear;
    }
    // A backspace counts only while entry is still open, and only the last record is checked for
    // the DEL prefix.
    if (bEdit && std::string_view(UndoStack.back()).starts_with(kDeleteRecord)) {
        return Action::Delete;
    }
    return Action::None;
}

} // namespace

bool CanUndo() {
    return Latest() != Action::None;
}

bool Undo() {
    switch (Latest()) {
    case Action::None:
        return false;
    case Action::LastClear:
        Restore(UndoStack.back(), true);
        break;
    case Action::Clear:
        for (const std::string& record : UndoStack) {
            Restore(record, true);
        }
        break;
    case Action::Delete:
        // The text after "DEL|" becomes the edit text again and its value goes to Stk[1]. The
        // function returns here without EndOfEditing(), so entry stays open.
        editNum = UndoStack.back().substr(kDeleteRecord.size());
        Stk[1] = NumText::TextToNumber(editNum);
        UndoStack.clear();
        bUndo = false;
        DisplayEdit();
        return true;
    }
    // Restored clears end number entry, so the restored values show as finished numbers.
    UndoStack.clear();
    EndOfEditing();
    return true;
}

} // namespace UndoRecords
