#include "executor.h"

#include <exception>
#include <string>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"

namespace Executor {

namespace {

const std::string kStepTitle = "ERROR: Program Step";

// Larger than any range a row can hold; stands for a last field too long to
// be read as a number.
constexpr int64_t kOutOfRange = INT64_MAX;

bool AllDigits(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The number of an all-digit field; kOutOfRange past nine significant digits.
int64_t FieldValue(std::string_view field) {
    const auto start = field.find_first_not_of('0');
    if (start == std::string_view::npos) {
        return 0;
    }
    if (field.size() - start > 9) {
        return kOutOfRange;
    }
    int64_t value = 0;
    for (const char c : field.substr(start)) {
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Lookup {
    const Row* row = nullptr;
    bool leadKnown = false; // some row has the line's lead
    bool hasArgument = false;
    std::string_view lastField;
    int64_t last = 0;
};

// A line is one to three all-digit fields joined by "|"; anything else
// matches no row and no lead.
Lookup Find(std::span<const Row> table, std::string_view line) {
    Lookup result;
    const auto bar = line.rfind('|');
    const std::string_view lead = bar == std::string_view::npos ? std::string_view{} : line.substr(0, bar);
    result.lastField = bar == std::string_view::npos ? line : line.substr(bar + 1);
    result.hasArgument = bar != std::string_view::npos;
    if (!AllDigits(result.lastField)) {
        return result;
    }
    if (result.hasArgument) {
        const auto inner = lead.find('|');
        if (inner == std::string_view::npos) {
            if (!AllDigits(lead)) {
                return result;
            }
        } else if (!AllDigits(lead.substr(0, inner)) || !AllDigits(lead.substr(inner + 1))) {
            return result;
        }
    }
    result.last = FieldValue(result.lastField);
    for (const Row& row : table) {
        if (row.lead != lead) {
            continue;
        }
        result.leadKnown = true;
        if (result.last >= row.first && result.last <= row.last) {
            result.row = &row;
            return result;
        }
    }
    return result;
}

std::string LineNumber(int64_t line) {
    std::string digits = std::to_string(line);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return digits;
}

} // namespace

const Row* FindRow(std::span<const Row> table, std::string_view line, int64_t& last) {
    const Lookup found = Find(table, line);
    last = found.last;
    return found.row;
}

void ExecuteLine(std::span<const Row> table) {
    using namespace Calculator;
    // The range is tested before the line is read.
    if (prgLine < 0 || prgLine > Global_Variables::maxlistsize || prgLine >= kProgramLines ||
        PrgLst[static_cast<std::size_t>(prgLine)].empty()) {
        bPrgRun = false;
        prgLine = 0;
        return;
    }
    const std::string& line = PrgLst[static_cast<std::size_t>(prgLine)];
    const Lookup found = Find(table, line);
    if (found.row == nullptr || found.row->run == nullptr) {
        // A known prefix with an argument no key produces is stepped over like
        // a failing key; a line of unknown shape keeps the pointer on itself.
        Global_Methods::RaiseError(kStepTitle,
                                   "Unknown key sequence '" + line + "' in line " + LineNumber(prgLine));
        if (found.leadKnown) {
            ++prgLine;
        }
        return;
    }
    if (found.hasArgument) {
        parVal.assign(found.lastField);
    }
    const Row& row = *found.row;
    const int64_t at = prgLine;
    try {
        row.run(found.last);
    } catch (const std::exception& e) {
        // The pointer stays on the line that failed.
        prgLine = at;
        Global_Methods::RaiseError(kStepTitle,
                                   "Unexpected failure in line " + LineNumber(at) + ": " + e.what());
        return;
    } catch (...) {
        prgLine = at;
        Global_Methods::RaiseError(kStepTitle, "Unexpected failure in line " + LineNumber(at));
        return;
    }
    if (row.pointer == Pointer::Next) {
        ++prgLine;
    }
}

} // namespace Executor

namespace Calculator {

void ExecuteCommand() {
    Executor::ExecuteLine(Executor::Table());
}

} // namespace Calculator
