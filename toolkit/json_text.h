// The JSON form shared by "Settings.txt" and "Memory.txt": one compact
// object, written by our own writer (QJsonDocument cannot write doubles in
// plain decimal notation or escape "/"), read through QJsonDocument with a
// strict check of each value's type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace JsonText {

// A double in plain decimal notation with at least one digit on each side of
// the point and no exponent, carrying the shortest digits that read back as
// the same double (1e-300 is written with all its zeros, never as 0.0).
// Negative zero is written -0.0, whose sign the reader takes from the text
// (NegativeZeros). The non-finite values have no such form that
// QJsonDocument reads back, so they are written as the JSON strings
// "Infinity", "-Infinity" and "NaN"; ReadDouble maps back all but "NaN",
// which no healthy state holds.
std::string DoubleText(double value);

// Builds one compact object, members in the order they are added.
class ObjectWriter {
  public:
    void AddBool(std::string_view name, bool value);
    void AddInteger(std::string_view name, int64_t value);
    void AddDouble(std::string_view name, double value);
    void AddText(std::string_view name, std::string_view value);
    // "{...}" with no spaces, no line breaks and no line end after it.
    QByteArray Finish() const;

  private:
    void AddName(std::string_view name);
    std::string text_;
};

// A JSON string: quotes, backslash and control characters escaped, "/"
// written "\/", other characters as they are (UTF-8).
std::string QuotedText(std::string_view text);

struct Parsed {
    std::optional<QJsonObject> object; // none when the text is refused
    QString error;                     // why it was refused
};

// The file's text as an object. An empty text, or one of white space only,
// is an object without members; a UTF-8 byte-order mark is passed over.
// Anything but one object (an array, null, a number) is refused.
Parsed ParseObject(const QByteArray& text);

// One pass over a JSON text, token by token, for what the JSON reader does
// not tell: how each number was written and under which member names it
// stands. Strings are passed over whole, escaped quotes included. The text
// need not be well formed; the scan ends with the text.
struct Token {
    enum class Kind { Name, String, Number, Literal, Open, Close, Comma };
    Kind kind;
    // As written: a name or string with its quotes, a number ("-0.0",
    // "1e999"), a literal (true), one byte for the others.
    std::string_view text;
    // Where it begins in the text.
    qsizetype offset;
    // How many objects and arrays hold it; for an opening or closing
    // bracket, those that hold the bracket itself.
    int depth;
};
void Scan(std::string_view text, const std::function<void(const Token&)>& see);

// Whether a number as written is a negative zero ("-0", "-0.0", "-0e5"),
// which the JSON reader reads as +0.
bool IsNegativeZero(std::string_view number);

// The members whose value is a number written as a negative zero, each as
// the names that lead to it from the text's object, outermost first
// ({"Stk-X"}, {"STK", "X"}). Of a member written twice the last counts, as
// it does for the reader.
using MemberPath = std::vector<std::string>;
std::set<MemberPath> NegativeZeros(std::string_view text);

// The members of a text that ParseObject takes for an object, in the order
// they stand; a name given twice comes twice, where QJsonObject keeps one
// value of a name only. Empty for a text ParseObject refuses.
using Member = std::pair<QString, QJsonValue>;
std::vector<Member> MembersInOrder(const QByteArray& text);

// What reading one of the files came to.
struct ReadOutcome {
    bool parsed = false; // false: the text was refused whole and nothing changed
    QString error;       // why it was refused
    QStringList refused; // members of a known name whose value could not be used
    QStringList unknown; // names no member has (only where the reader names them)
};

// Parses text as ParseObject does and, when it is an object, hands it to
// readMembers, which adds to `refused` each member it could not take. A
// refused text reaches no reader, so nothing changes.
ReadOutcome
ReadObject(const QByteArray& text,
           const std::function<void(const QJsonObject& object, QStringList& refused)>& readMembers);

// The text with each number that no double holds (1e999, -1e999, 1e-999),
// for one of which the JSON reader would refuse the whole text, written as
// a JSON string instead: its member is then refused alone, as a value of
// the wrong type. Numbers inside strings, and every number a double holds
// (the smallest subnormal ones too), stay as they are.
QByteArray OutOfRangeNumbersAsText(const QByteArray& text);

// Strict conversions of one member's value: a value of another JSON type
// gives nothing (Qt's own toBool/toDouble/toInt would give a default).
std::optional<bool> ReadBool(const QJsonValue& value);
std::optional<std::string> ReadText(const QJsonValue& value);
// A number, or "-0.0", "Infinity" or "-Infinity" as texts (DoubleText
// writes the last two; earlier versions wrote negative zero so too). The
// sign of a zero written as a number is not in the value: see
// NegativeZeros.
// "NaN" gives nothing, as a value of the wrong type does: the calculator
// refuses every result that is not a number, so a NaN in a file is damage,
// and taken in it would refuse every key until cleared and be saved again.
std::optional<double> ReadDouble(const QJsonValue& value);
// A finite number truncated toward zero and held within the int64 range;
// fractions and exponents are taken ("1e3" is 1000, 2.7 is 2).
std::optional<int64_t> ReadInteger(const QJsonValue& value);

} // namespace JsonText
