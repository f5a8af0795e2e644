/*
 * Turns the settings into one JSON object and reads such an object back over them. Write goes
 * through Settings_Apply's member table, then adds "KEQU" as "code=index" pairs joined by "//".
 * Read goes through the members in the order the text gives them, so every value of a name given
 * twice is tried. It names refused and unknown members, runs CheckSettings, and only then applies
 * "KEQU" from its well-formed pairs.
 */
#include "settings_file.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings_apply.h"
#include "engine/settings_vars.h"
#include "toolkit/json_text.h"

namespace SettingsFile {

namespace {

using Settings_Apply::Member;
using namespace Settings_Vars;

constexpr std::string_view kKeyEquivalents = "KEQU";
constexpr int64_t kLastKeyIndex = 38;

// A whole text that is a finite decimal number, truncated toward zero.
std::optional<int64_t> WholeNumber(std::string_view text) {
    // "3.9" gives 3, "-2.5" gives -2, "1e3" gives 1000; "", "3x", "inf" and "nan" give nullopt.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    value = std::trunc(value);
    // 2^63 itself is one past int64_t's largest value, so it is refused, while -2^63 is kept.
    if (value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

// The well-formed "code=index" pieces of a key-equivalent text, joined
// again by "//"; nullopt when a non-empty text has none.
std::optional<std::string> WellFormedPairs(std::string_view text) {
    // An empty string, unlike nullopt, tells Read to empty the table.
    if (text.empty()) {
        return std::string();
    }
    std::string kept;
    size_t start = 0;
    // "65=3//x//66=40//67=5=9" keeps "65=3//67=5": "x" has no '=', 40 is past the last index, and
    // "5=9" is read only up to its second '='. A trailing "//" ends in an empty piece, which is
    // passed over.
    while (start <= text.size()) {
        const size_t end = std::min(text.find("//", start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        start = end + 2;
        const size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view indexText = piece.substr(equals + 1);
        const auto code = WholeNumber(piece.substr(0, equals));
        const auto index = WholeNumber(indexText.substr(0, indexText.find('=')));
        if (!code || !index || *index < 0 || *index > kLastKeyIndex) {
            continue;
        }
        // Pieces are written again from their numbers, so "065.0=3" is kept as "65=3".
        kept += (kept.empty() ? "" : "//") + std::to_string(*code) + "=" + std::to_string(*index);
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

// The member's kind is whichever of its pointers is set. This returns false when the JSON type
// does not match or when the setter turns the value down.
bool ReadMember(const Member& member, const QJsonValue& value) {
    if (member.boolean != nullptr) {
        const auto b = JsonText::ReadBool(value);
        return b && Settings_Apply::SetBoolean(member.name, *b);
    }
    if (member.integer != nullptr) {
        const auto i = JsonText::ReadInteger(value);
        return i && Settings_Apply::SetInteger(member.name, *i);
    }
    if (member.text != nullptr) {
        const auto t = JsonText::ReadText(value);
        return t && Settings_Apply::SetText(member.name, *t);
    }
    // The scale: a plain finite number; the main window holds it within range.
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return false;
    }
    *member.number = value.toDouble();
    return true;
}

} // namespace

// Each member is written with its kind's JSON type, and "KEQU" comes last.
QByteArray Write() {
    JsonText::ObjectWriter writer;
    for (const Member& member : Settings_Apply::Members()) {
        if (member.boolean != nullptr) {
            writer.AddBool(member.name, *member.boolean);
        } else if (member.integer != nullptr) {
            writer.AddInteger(member.name, *member.integer);
        } else if (member.text != nullptr) {
            writer.AddText(member.name, *member.text);
        } else {
            writer.AddDouble(member.name, *member.number);
        }
    }
    std::string pairs;
    // A missing table is written as an empty text, which Read takes as an empty table.
    if (keyAsciiEquiv) {
        for (const auto& [code, index] : *keyAsciiEquiv) {
            pairs += (pairs.empty() ? "" : "//") + std::to_string(code) + "=" + std::to_string(index);
        }
    }
    writer.AddText(kKeyEquivalents, pairs);
    return writer.Finish();
}

Outcome Read(const QByteArray& text) {
    // A number no double holds (1e999) is refused with its member alone,
    // as a value of the wrong type is, not with the whole file.
    const QByteArray readable = JsonText::OutOfRangeNumbersAsText(text);
    // Filled inside the reader and put into the outcome after ReadObject returns, replacing what
    // the outcome held there.
    QStringList unknown;
    Outcome outcome =
        JsonText::ReadObject(readable, [&](const QJsonObject& /*object*/, QStringList& refused) {
            // Every value a name is given, in turn: a later usable one wins, a
            // later unusable one is passed over and leaves the earlier one.
            const std::vector<JsonText::Member> members = JsonText::MembersInOrder(readable);
            // A name refused by several of its values is named once.
            const auto refuse = [&refused](const QString& name) {
                if (!refused.contains(name)) {
                    refused << name;
                }
            };
            QStringList known;
            for (const Member& member : Settings_Apply::Members()) {
                const QString name =
                    QString::fromLatin1(member.name.data(), static_cast<qsizetype>(member.name.size()));
                known << name;
                // "DECS":2 then "DECS":"x" leaves 2 set and names DECS once in `refused`.
                for (const auto& [given, value] : members) {
                    if (given == name && !ReadMember(member, value)) {
                        refuse(name);
                    }
                }
            }
            // The corrections run after every member is read and before the keyboard table, which
            // they do not touch.
            Settings_Apply::CheckSettings();
            const QString keyName = QString::fromLatin1(kKeyEquivalents.data());
            known << keyName;
            // One pass serves two ends: it names each unknown name once, and it applies each
            // "KEQU" value in turn.
            for (const auto& [given, value] : members) {
                if (given != keyName) {
                    if (!known.contains(given) && !unknown.contains(given)) {
                        unknown << given;
                    }
                    continue;
                }
                const auto keyText = JsonText::ReadText(value);
                // A value that is not text, or that holds no well-formed pair, is refused and
                // leaves the table as it was.
                const auto pairs = keyText ? WellFormedPairs(*keyText) : std::nullopt;
                if (pairs) {
                    Settings_Apply::SetFromText(kKeyEquivalents, *pairs);
                } else {
                    refuse(keyName);
                }
            }
        });
    outcome.unknown = unknown;
    return outcome;
}

} // namespace SettingsFile
