/*
 * Parses a memory file's bytes into a Snapshot without touching the machine state, loading every
 * group it finds or none. MemoryLoad strips a byte order mark, parses the JSON with Qt and hands
 * the top object to ReadGroups. ReadGroups checks the identification, then walks kGroups in order
 * and gives each present group a fresh GroupReader. A reader keeps only its first bad member. Any
 * refusal puts outcome.next back to the current state.
 */
#include "memory_load.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/keyboard.h"
#include "toolkit/json_text.h"

namespace MemoryFile {

namespace {

const std::string kNotLoaded = "Memory File Not Loaded";

struct Refusal {
    std::string title;
    std::string message;
};

bool IsJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The members of one group, each checked for the JSON type the writer gives
// it. The first bad member is kept and every later read is skipped, so a
// group reads to its end and the caller asks once.
class GroupReader {
  public:
    // negativeZeros: the members written as a negative zero, whose sign the
    // JSON reader does not keep.
    GroupReader(const QJsonObject& group, std::string name,
                const std::set<JsonText::MemberPath>& negativeZeros)
        : group_(group), name_(std::move(name)), negativeZeros_(negativeZeros) {}

    void Number(const std::string& member, double& target) {
        const auto value = Find(member);
        // Any JSON number passes. A zero is re-signed from the raw text: "X":-0.0 parses to 0, but
        // the STK/X pair is in negativeZeros, so -0.0 is stored; every other zero becomes +0.
        if (value && Check(value->isDouble(), member, "is not a number")) {
            target = value->toDouble();
            if (target == 0) {
                target = negativeZeros_.contains({name_, member}) ? -0.0 : 0.0;
            }
        }
    }

    // A whole number brought into first..last; a fraction does not convert.
    void Integer(const std::string& member, int64_t& target, int64_t first, int64_t last) {
        const auto value = Find(member);
        if (!value || !Check(value->isDouble(), member, "is not a whole number")) {
            return;
        }
        const double number = value->toDouble();
        // Clamped as a double before the cast, so a huge value cannot overflow int64_t. With GRP
        // in 1..99, 150 loads as 99 and 0 as 1, while 2.5 refuses the whole file.
        if (Check(number == std::trunc(number), member, "is not a whole number")) {
            target = static_cast<int64_t>(
                std::clamp(number, static_cast<double>(first), static_cast<double>(last)));
        }
    }

    void Boolean(const std::string& member, bool& target) {
        const auto value = Find(member);
        if (value && Check(value->isBool(), member, "is not true or false")) {
            target = value->toBool();
        }
    }

    void Text(const std::string& member, std::string& target) {
        const auto value = Find(member);
        if (value && Check(value->isString(), member, "is not a text")) {
            target = value->toString().toStdString();
        }
    }

    // Program line `index`: a key sequence the keyboard can store, empty, or
    // in line 0 the ALG mark.
    void Line(const std::string& member, int index, std::string& target) {
        const auto value = Find(member);
        if (!value || !Check(value->isString(), member, "is not a text")) {
            return;
        }
        std::string line = value->toString().toStdString();
        if (Check(Calculator::IsStorableLine(index, line), member, "is not a key sequence")) {
            target = std::move(line);
        }
    }

    const std::optional<Refusal>& Fault() const { return fault_; }

  private:
    std::optional<QJsonValue> Find(const std::string& member) const {
        // After the first fault every lookup reports the member as missing, so no later Check runs
        // and the first message stays.
        if (fault_) {
            return std::nullopt;
        }
        const auto it =
            group_.constFind(QLatin1StringView(member.data(), static_cast<qsizetype>(member.size())));
        // A missing member is no fault: the target keeps what it held before.
        if (it == group_.constEnd()) {
            return std::nullopt;
        }
        return it.value();
    }

    bool Check(bool ok, const std::string& member, const char* what) {
        if (!ok) {
            fault_ = Refusal{kNotLoaded, "'" + name_ + "' member '" + member + "' " + what + "."};
        }
        return ok;
    }

    QJsonObject group_;
    std::string name_;
    const std::set<JsonText::MemberPath>& negativeZeros_;
    std::optional<Refusal> fault_;
};

Refusal NotAGroup(const char* name) {
    return {kNotLoaded, std::string("'") + name + "' does not hold a group of values."};
}

// A text member of the identification, compared whole and with its case.
bool TextIs(const QJsonObject& file, const char* name, const char* expected) {
    // A missing member reads as undefined and so never matches.
    const QJsonValue value = file.value(QLatin1StringView(name));
    return value.isString() && value.toString() == QLatin1StringView(expected);
}

void ReadStack(GroupReader& stk, Snapshot& next) {
    stk.Number("X", next.stk[1]);
    stk.Number("Y", next.stk[2]);
    stk.Number("Z", next.stk[3]);
    stk.Number("T", next.stk[4]);
    stk.Number("LX", next.stk[0]);
}

void ReadFinancial(GroupReader& fin, Snapshot& next) {
    fin.Number("N", next.fin.n);
    fin.Number("I", next.fin.i);
    fin.Number("PV", next.fin.pv);
    fin.Number("PMT", next.fin.pmt);
    fin.Number("FV", next.fin.fv);
    fin.Boolean("BEG", next.fin.begin);
    fin.Boolean("ODD", next.fin.odd);
    // The amortization refuses any other group size.
    fin.Integer("GRP", next.fin.group, 1, 99);
}

void ReadRegisters(GroupReader& reg, Snapshot& next) {
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        const auto cell = static_cast<std::size_t>(j);
        // Unlike the stack, financial and settings groups, each register is reset before reading,
        // so a member missing from REG loads as 0 with a count of 1 rather than the current value.
        next.reg[cell] = 0;
        next.counts[cell] = 1;
        reg.Number(RegisterMember('R', j), next.reg[cell]);
        // g Nj stores 0..99; the cash-flow sums count 0 as once.
        reg.Integer(RegisterMember('N', j), next.counts[cell], 0, 99);
    }
}

void ReadProgram(GroupReader& prg, Snapshot& next) {
    for (int j = 0; j < Calculator::kProgramLines; ++j) {
        const auto line = static_cast<std::size_t>(j);
        // Missing lines load as empty, which matches the writer leaving empty lines out.
        next.program[line].clear();
        prg.Line(LineMember(j), j, next.program[line]);
    }
    next.prgLine = 0;
}

void ReadSettings(GroupReader& sett, Snapshot& next) {
    sett.Boolean("NXX", next.sett.decPer);
    sett.Text("DATE", next.sett.date);
    sett.Text("FIXM", next.sett.fixMode);
    // They size the display's text and picture.
    sett.Integer("DECS", next.sett.decs, 0, 9);
    sett.Integer("NDIG", next.sett.digits, 10, 16);
}

struct GroupEntry {
    const char* name;
    // The Groups flag this entry sets. ReadGroups also compares it to find the program group.
    bool Groups::*flag;
    void (*read)(GroupReader&, Snapshot&);
};

constexpr GroupEntry kGroups[] = {
    {"STK", &Groups::stk, ReadStack},      {"FIN", &Groups::fin, ReadFinancial},
    {"REG", &Groups::reg, ReadRegisters},  {"PRG", &Groups::prg, ReadProgram},
    {"SETT", &Groups::sett, ReadSettings},
};

std::optional<Refusal> ReadGroups(const QJsonObject& file,
                                  const std::set<JsonText::MemberPath>& negativeZeros, Snapshot& next,
                                  Groups& loaded) {
    // ID and TYPE may be absent. Only a present member with another value, or of another JSON
    // type, refuses the file.
    if (file.contains(QLatin1StringView("ID")) && !TextIs(file, "ID", "Q7N")) {
        return Refusal{"Wrong calculator File.", "Not for Q7N calculator."};
    }
    if (file.contains(QLatin1StringView("TYPE")) && !TextIs(file, "TYPE", "MEMORY")) {
        return Refusal{"Wrong File Type", "The File is not a Memory file.."};
    }
    // Groups are read in kGroups order, and other top-level members are ignored. Every group reads
    // into the same next, so a later refusal discards earlier groups too.
    for (const GroupEntry& entry : kGroups) {
        const auto it = file.constFind(QLatin1StringView(entry.name));
        if (it == file.constEnd()) {
            continue;
        }
        if (!it.value().isObject()) {
            return NotAGroup(entry.name);
        }
        // A program needs LOGIC to be exactly "RPN". Unlike ID and TYPE, a missing LOGIC refuses
        // it.
        if (entry.flag == &Groups::prg && !TextIs(file, "LOGIC", "RPN")) {
            return Refusal{"Program Not Loaded .", "Not a program with RPN  logic.\nNothing was loaded."};
        }
        GroupReader reader(it.value().toObject(), entry.name, negativeZeros);
        entry.read(reader, next);
        if (reader.Fault()) {
            return reader.Fault();
        }
        // Set only after a clean read. A group that is an empty object still counts as loaded.
        loaded.*entry.flag = true;
    }
    return std::nullopt;
}

} // namespace

LoadOutcome MemoryLoad(QByteArrayView bytes, const Snapshot& current) {
    LoadOutcome outcome;
    outcome.next = current;
    // Every exit without loading resets next to current, whatever a partial read left in it.
    const auto nothingLoaded = [&] {
        outcome.status = LoadStatus::NothingLoaded;
        outcome.title = "Nothing Loaded";
        outcome.message = "The file holds no stack, financial, register, program or settings data.";
        outcome.next = current;
        return outcome;
    };
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"))) {
        bytes = bytes.sliced(3);
    }
    // Also true for zero bytes, so an empty file is NothingLoaded rather than a parse error.
    if (std::all_of(bytes.begin(), bytes.end(), IsJsonBlank)) {
        return nothingLoaded();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        outcome.status = LoadStatus::Refused;
        outcome.title = "Not a Memory File";
        outcome.message = "The file is not JSON text (" + error.errorString().toStdString() + " at byte " +
                          std::to_string(error.offset) + ").";
        return outcome;
    }
    // A top-level array or scalar holds no groups, so it is NothingLoaded, not Refused.
    if (!document.isObject()) {
        return nothingLoaded();
    }
    Groups loaded;
    // NegativeZeros scans the same bytes the parser read, after the byte order mark was cut.
    if (const auto refusal = ReadGroups(
            document.object(),
            JsonText::NegativeZeros(std::string_view(bytes.data(), static_cast<size_t>(bytes.size()))),
            outcome.next, loaded)) {
        outcome.status = LoadStatus::Refused;
        outcome.title = refusal->title;
        outcome.message = refusal->message;
        outcome.next = current;
        return outcome;
    }
    // A valid object without any of the five group names, such as {"ID":"Q7N"}, loads nothing.
    if (!loaded.Any()) {
        return nothingLoaded();
    }
    outcome.status = LoadStatus::Loaded;
    outcome.loaded = loaded;
    return outcome;
}

} // namespace MemoryFile
