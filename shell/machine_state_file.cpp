#include "machine_state_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/calculator.h"
#include "engine/keyboard.h"
#include "engine/tvm_brain.h"
#include "toolkit/json_text.h"

namespace MachineStateFile {

namespace {

using Calculator::Fin;

constexpr int64_t kMostCount = 99;

std::string Indexed(std::string_view group, int index, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, index);
    return std::string(group) + "-" + buffer;
}

// An element of decimal digits only ("07", "7"); nothing else is an index.
std::optional<size_t> Index(std::string_view element, size_t size) {
    if (element.empty() || element.size() > 4 ||
        !std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    size_t index = 0;
    for (const char c : element) {
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    if (index >= size) {
        return std::nullopt;
    }
    return index;
}

struct Target {
    double* number = nullptr;
    bool* flag = nullptr;
    int64_t* count = nullptr;    // held within leastCount..99
    std::string* text = nullptr; // a program line
    int64_t line = 0;            // its number
    // g Nj stores a repeat count of 0, which the sums count as once; a
    // group of amortization periods is at least 1.
    int64_t leastCount = 1;
};

// Where a member's value goes; nothing for a name of no known group, element
// or index.
std::optional<Target> Find(std::string_view name) {
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view group = name.substr(0, dash);
    std::string_view element = name.substr(dash + 1);
    element = element.substr(0, element.find('-'));
    if (group == "Stk") {
        constexpr std::array<std::string_view, Calculator::kStackSize> kCells{"LX", "X", "Y", "Z", "T"};
        if (element == "LIFT") {
            return Target{{}, &Calculator::bLift};
        }
        const auto* cell = std::find(kCells.begin(), kCells.end(), element);
        if (cell == kCells.end()) {
            return std::nullopt;
        }
        return Target{&Calculator::Stk[static_cast<size_t>(cell - kCells.begin())]};
    }
    if (group == "Fin") {
        if (element == "N")
            return Target{&Fin->N};
        if (element == "I")
            return Target{&Fin->xI};
        if (element == "PV")
            return Target{&Fin->PV};
        if (element == "PMT")
            return Target{&Fin->PMT};
        if (element == "FV")
            return Target{&Fin->FV};
        if (element == "BEG")
            return Target{{}, &Fin->Begin};
        if (element == "ODD")
            return Target{{}, &Fin->Odd};
        if (element == "GRP")
            return Target{{}, {}, &Fin->Group};
        return std::nullopt;
    }
    if (group == "REG") {
        const auto j = Index(element, Calculator::kRegisters);
        return j ? std::optional(Target{&Calculator::StoReg[*j]}) : std::nullopt;
    }
    if (group == "Nj") {
        const auto j = Index(element, Calculator::kRegisters);
        return j ? std::optional(Target{{}, {}, &Calculator::Nj[*j], {}, 0, 0}) : std::nullopt;
    }
    if (group == "PRG") {
        const auto j = Index(element, Calculator::kProgramLines);
        return j ? std::optional(Target{{}, {}, {}, &Calculator::PrgLst[*j], static_cast<int64_t>(*j)})
                 : std::nullopt;
    }
    return std::nullopt;
}

// negativeZero: the value is a number written as a negative zero, whose
// sign the JSON reader drops.
bool Store(const Target& target, const QJsonValue& value, bool negativeZero) {
    if (target.number != nullptr) {
        const auto number = JsonText::ReadDouble(value);
        if (number) {
            *target.number = negativeZero && *number == 0 ? -0.0 : *number;
        }
        return number.has_value();
    }
    if (target.flag != nullptr) {
        const auto flag = JsonText::ReadBool(value);
        if (flag) {
            *target.flag = *flag;
        }
        return flag.has_value();
    }
    if (target.count != nullptr) {
        const auto count = JsonText::ReadInteger(value);
        if (count) {
            *target.count = std::clamp(*count, target.leastCount, kMostCount);
        }
        return count.has_value();
    }
    // A program line holds one step the keyboard could have stored (line 0
    // also the ALG mark); any other text would make the next memory file
    // saved from it unloadable.
    const auto line = JsonText::ReadText(value);
    if (!line || !Calculator::IsStorableLine(target.line, *line)) {
        return false;
    }
    *target.text = *line;
    return true;
}

} // namespace

QByteArray Write() {
    JsonText::ObjectWriter writer;
    writer.AddText("TYPE", "MEMORY");
    writer.AddDouble("Stk-LX", Calculator::Stk[0]);
    writer.AddDouble("Stk-X", Calculator::Stk[1]);
    writer.AddDouble("Stk-Y", Calculator::Stk[2]);
    writer.AddDouble("Stk-Z", Calculator::Stk[3]);
    writer.AddDouble("Stk-T", Calculator::Stk[4]);
    // Whether the next number lifts the stack, so a restart keeps it as OFF
    // and ON do; older readers pass the unknown element over.
    writer.AddBool("Stk-LIFT", Calculator::bLift);
    writer.AddDouble("Fin-N", Fin->N);
    writer.AddDouble("Fin-I", Fin->xI);
    writer.AddDouble("Fin-PV", Fin->PV);
    writer.AddDouble("Fin-PMT", Fin->PMT);
    writer.AddDouble("Fin-FV", Fin->FV);
    writer.AddBool("Fin-BEG", Fin->Begin);
    writer.AddBool("Fin-ODD", Fin->Odd);
    writer.AddInteger("Fin-GRP", Fin->Group);
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        writer.AddDouble(Indexed("REG", j, 2), Calculator::StoReg[static_cast<size_t>(j)]);
        writer.AddInteger(Indexed("Nj", j, 2), Calculator::Nj[static_cast<size_t>(j)]);
    }
    for (int j = 0; j < Calculator::kProgramLines; ++j) {
        const std::string& line = Calculator::PrgLst[static_cast<size_t>(j)];
        if (!line.empty()) {
            writer.AddText(Indexed("PRG", j, 3), line);
        }
    }
    return writer.Finish();
}

Outcome Read(const QByteArray& text) {
    // A number no double holds (1e999; the writer writes an infinite value
    // as "Infinity") is refused with its member alone, as "NaN" is, and the
    // rest of the file stands.
    const QByteArray readable = JsonText::OutOfRangeNumbersAsText(text);
    const std::set<JsonText::MemberPath> negativeZeros =
        JsonText::NegativeZeros(std::string_view(readable.constData(), static_cast<size_t>(readable.size())));
    return JsonText::ReadObject(readable, [&negativeZeros](const QJsonObject& object, QStringList& refused) {
        for (auto member = object.begin(); member != object.end(); ++member) {
            const std::string name = member.key().toStdString();
            const auto target = Find(name);
            if (target && !Store(*target, member.value(), negativeZeros.contains({name}))) {
                refused << member.key();
            }
        }
    });
}

} // namespace MachineStateFile
