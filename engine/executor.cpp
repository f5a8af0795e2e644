#include "executor.h"

#include <array>
#include <cassert>
#include <exception>
#include <iostream>
#include <string>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "key_guard.h"
#include "program.h"

namespace Executor {

namespace {

const std::string kStepTitle = "ERROR: Program Step";

using ProgramLine::AllDigits;
using ProgramLine::FieldValue;

struct Lookup {
    const Row* row = nullptr;
    bool leadKnown = false; // some row has the line's lead
    bool hasArgument = false;
    std::size_t lastAt = 0; // where the last field begins
    int64_t last = 0;
};

// A line is one to three all-digit fields joined by "|"; anything else
// matches no row and no lead.
Lookup Find(std::span<const Row> table, std::string_view line) {
    Lookup result;
    const auto bar = line.rfind('|');
    const std::string_view lead = bar == std::string_view::npos ? std::string_view{} : line.substr(0, bar);
    result.lastAt = bar == std::string_view::npos ? 0 : bar + 1;
    result.hasArgument = bar != std::string_view::npos;
    const std::string_view lastField = line.substr(result.lastAt);
    if (!AllDigits(lastField)) {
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
    result.last = FieldValue(lastField);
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

// The lookup of each program line, kept while the line's text and the table
// stay the same: a running loop looks its lines up once.
struct CachedLookup {
    std::string text;
    const Row* table = nullptr;
    std::size_t rows = 0;
    Lookup found;
};

std::array<CachedLookup, Calculator::kProgramLines> lookups;

std::span<const Row> installedTable;

Lookup CachedFind(std::span<const Row> table, std::size_t at, const std::string& line) {
    CachedLookup& entry = lookups[at];
    if (entry.table != table.data() || entry.rows != table.size() || entry.text != line) {
        entry.found = Find(table, line);
        entry.text = line;
        entry.table = table.data();
        entry.rows = table.size();
    }
    return entry.found;
}

} // namespace

std::span<const Row> Table() {
    if (installedTable.empty()) {
        // Every key and program line would do nothing, silently.
        static const bool told = [] {
            std::cerr << "Executor: no key table installed; the program must call KeyTable::Install at its "
                         "start, or no key does anything\n";
            return true;
        }();
        (void)told;
        assert(!"KeyTable::Install was not called");
    }
    return installedTable;
}

void InstallTable(std::span<const Row> table) {
    installedTable = table;
}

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
    const auto index = static_cast<std::size_t>(prgLine);
    const std::string& line = PrgLst[index];
    const Lookup found = CachedFind(table, index, line);
    if (found.row == nullptr || found.row->run == nullptr) {
        // A known prefix with an argument no key produces is stepped over like
        // a failing key; a line of unknown shape keeps the pointer on itself.
        Global_Methods::RaiseError(kStepTitle, "Unknown key sequence '" + line + "' in line " +
                                                   ProgramLine::ThreeDigits(prgLine));
        if (found.leadKnown) {
            ++prgLine;
        }
        return;
    }
    if (found.hasArgument) {
        parVal.assign(line, found.lastAt);
    }
    const Row& row = *found.row;
    const int64_t at = prgLine;
    try {
        CallKey(row, found.last);
    } catch (const std::exception& e) {
        // The pointer stays on the line that failed.
        prgLine = at;
        Global_Methods::RaiseError(kStepTitle, "Unexpected failure in line " + ProgramLine::ThreeDigits(at) +
                                                   ": " + e.what());
        return;
    } catch (...) {
        prgLine = at;
        Global_Methods::RaiseError(kStepTitle, "Unexpected failure in line " + ProgramLine::ThreeDigits(at));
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
