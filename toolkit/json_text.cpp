/*
 * Writes and reads single JSON objects around QJsonDocument. ObjectWriter builds an object's text
 * member by member: integers go through std::to_string, doubles are plain decimals, and NaN and
 * the infinities become quoted strings. Reading parses with QJsonDocument. Scan, a lexer that
 * never fails, recovers what the parsed object does not show: negative zeros by member path,
 * members in written order, and numbers the reader would refuse. The Read* helpers turn one value
 * into a typed optional.
 */
#include "json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "toolkit/json_escape.h"

namespace JsonText {

namespace {

// These are the texts a double takes when a plain JSON number cannot carry it. DoubleText writes
// them, the non-finite ones quoted, and ReadDouble maps the strings back.
constexpr std::string_view kNegativeZero = "-0.0";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";
constexpr std::string_view kNotANumber = "NaN";

// 2^63, exactly representable: the first double that no int64 holds.
constexpr double kInt64Limit = 9223372036854775808.0;

// These are JSON's four white-space bytes; ParseObject reads a body made only of them as an empty
// object.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Scan takes the longest run of these bytes as one number token, so a run like "1-2" becomes a
// single token that IsJsonNumber then refuses.
bool IsNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a token is one number as JSON writes it:
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view token) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < token.size() && IsDigit(token[i])) {
            ++i;
        }
        return i > start;
    };
    if (i < token.size() && token[i] == '-') {
        ++i;
    }
    // A leading 0 stands alone: "01" stops after the 0, and the final check fails because a byte
    // is left.
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == token.size();
}

// Whether a number token reads as a double the way the JSON reader reads
// it, which refuses one that overflows or that is not 0 yet reads as 0.
// Plain decimals of fewer than 300 characters, as the writer writes them,
// always do. Any other token is put to the reader itself, so that a number
// at the very edge of the range (the largest double, the smallest
// subnormal) is judged by the reader's own rounding; a token that is no
// number at all is left to the reader to refuse with the whole text.
bool DoubleHolds(std::string_view token) {
    // A nonzero decimal without an exponent and under 300 characters lies between about 1e-298 and
    // 1e300, well inside the double range, so neither overflow nor underflow is possible.
    if (token.find_first_of("eE") == std::string_view::npos && token.size() < 300) {
        return true;
    }
    if (!IsJsonNumber(token)) {
        return true;
    }
    // A document holds an array or an object, so the number is read as an array's only element.
    QByteArray probe;
    probe.reserve(static_cast<qsizetype>(token.size()) + 2);
    probe.append('[').append(token.data(), static_cast<qsizetype>(token.size())).append(']');
    QJsonParseError error{};
    QJsonDocument::fromJson(probe, &error);
    return error.error == QJsonParseError::NoError;
}

// A member's name as written, quotes included, as the text it stands for.
QString NameText(std::string_view quoted) {
    // Without a backslash, the name is the UTF-8 bytes between the quotes. With one, the JSON
    // reader decodes the escapes by reading the quoted name as an array's only string.
    if (quoted.find('\\') == std::string_view::npos) {
        const std::string_view inner = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : quoted;
        return QString::fromUtf8(inner.data(), static_cast<qsizetype>(inner.size()));
    }
    const QByteArray array = "[" + QByteArray(quoted.data(), static_cast<qsizetype>(quoted.size())) + "]";
    return QJsonDocument::fromJson(array).array().at(0).toString();
}

} // namespace

std::string DoubleText(double value) {
    if (std::isnan(value)) {
        return QuotedText(kNotANumber);
    }
    if (std::isinf(value)) {
        return QuotedText(value > 0 ? kInfinity : kMinusInfinity);
    }
    // Zero keeps its sign and a decimal point; "-0.0" is written unquoted, as a number.
    if (value == 0.0) {
        return std::signbit(value) ? std::string(kNegativeZero) : std::string("0.0");
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.2345e-07".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t mark = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(0, mark)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    const int exponent = std::atoi(std::string(scientific.substr(mark + 1)).c_str());
    // The first digit stands for 10^exponent; lay the digits out around the point.
    std::string integer;
    std::string fraction;
    // For example, 1234.5 arrives as "1.2345e+03", with digits "12345" and exponent 3, so 4
    // integer digits give "1234.5". 100 arrives as "1e+02" and is padded to "100.0". 1e-7 arrives
    // as "1e-07" and gets six leading zeros, giving "0.0000001".
    if (exponent >= 0) {
        const auto intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            integer = digits + std::string(intDigits - digits.size(), '0');
        } else {
            integer = digits.substr(0, intDigits);
            fraction = digits.substr(intDigits);
        }
    } else {
        integer = "0";
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    if (fraction.empty()) {
        fraction = "0";
    }
    return (negative ? "-" : "") + integer + "." + fraction;
}

std::string QuotedText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const std::string_view named = JsonEscape::Named(byte); !named.empty()) {
            out += named;
        } else if (byte < 0x20) {
            out += JsonEscape::Unicode(byte);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// Puts a comma before every member but the first, so members appear in the order they were added;
// a name added twice is written twice.
void ObjectWriter::AddName(std::string_view name) {
    text_ += text_.empty() ? "" : ",";
    text_ += QuotedText(name);
    text_ += ':';
}

void ObjectWriter::AddBool(std::string_view name, bool value) {
    AddName(name);
    text_ += value ? "true" : "false";
}

void ObjectWriter::AddInteger(std::string_view name, int64_t value) {
    AddName(name);
    text_ += std::to_string(value);
}

void ObjectWriter::AddDouble(std::string_view name, double value) {
    AddName(name);
    text_ += DoubleText(value);
}

void ObjectWriter::AddText(std::string_view name, std::string_view value) {
    AddName(name);
    text_ += QuotedText(value);
}

// text_ is left as it is, so Finish can be called again after more members are added.
QByteArray ObjectWriter::Finish() const {
    return QByteArray::fromStdString("{" + text_ + "}");
}

// Hands each token to see with its byte offset and the depth it stands at. An opener carries the
// depth outside it, and its closer that same depth again. So in {"a":[1]} the brace is at 0, the
// name at 1 and the 1 at 2. A stray closer never drives depth below 0.
void Scan(std::string_view text, const std::function<void(const Token&)>& see) {
    using Kind = Token::Kind;
    const size_t size = text.size();
    int depth = 0;
    size_t i = 0;
    const auto token = [&](Kind kind, size_t start) {
        see({kind, text.substr(start, i - start), static_cast<qsizetype>(start), depth});
    };
    while (i < size) {
        const size_t start = i;
        const char c = text[i];
        if (c == '"') {
            // To the closing quote: a backslash escapes the byte after it.
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
            // The position is now past the closing quote, or at the end of an unterminated string.
            // A string counts as a Name when the next non-blank byte is a colon.
            i = std::min(i + 1, size);
            size_t after = i;
            while (after < size && IsBlank(text[after])) {
                ++after;
            }
            token(after < size && text[after] == ':' ? Kind::Name : Kind::String, start);
        } else if (c == '{' || c == '[') {
            ++i;
            token(Kind::Open, start);
            ++depth;
        } else if (c == '}' || c == ']') {
            depth = std::max(depth - 1, 0);
            ++i;
            token(Kind::Close, start);
        } else if (c == ',') {
            ++i;
            token(Kind::Comma, start);
        } else if (c == '-' || IsDigit(c)) {
            while (i < size && IsNumberByte(text[i])) {
                ++i;
            }
            token(Kind::Number, start);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            while (i < size && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) {
                ++i;
            }
            token(Kind::Literal, start);
        } else {
            ++i; // white space, a colon, a byte-order mark
        }
    }
}

// True for a minus followed only by zeros and points before any exponent. "-0", "-0.000" and
// "-0e5" count; "-0.01", "-" and "-." do not.
bool IsNegativeZero(std::string_view number) {
    if (number.size() < 2 || number[0] != '-') {
        return false;
    }
    bool digit = false;
    for (const char c : number.substr(1)) {
        if (c == 'e' || c == 'E') {
            break;
        }
        if (c >= '1' && c <= '9') {
            return false;
        }
        digit = digit || c == '0';
    }
    return digit;
}

// names keeps the latest name at each depth and is cut back when a shallower name comes. For
// {"a":{"b":-0.0}} the set holds {"a","b"}. A later number at the same path erases the entry, so
// with a repeated name the last value decides.
std::set<MemberPath> NegativeZeros(std::string_view text) {
    std::set<MemberPath> found;
    MemberPath names; // the name last read at each depth, outermost first
    Scan(text, [&](const Token& token) {
        const auto depth = static_cast<size_t>(token.depth);
        if (token.kind == Token::Kind::Name && depth >= 1) {
            names.resize(depth);
            names.back() = NameText(token.text).toStdString();
        } else if (token.kind == Token::Kind::Number && depth >= 1 && names.size() >= depth) {
            MemberPath path(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(depth));
            if (IsNegativeZero(token.text)) {
                found.insert(std::move(path));
            } else {
                found.erase(path);
            }
        }
    });
    return found;
}

// Replaces each number token the reader would refuse with the string "out of range" and copies the
// bytes between them unchanged, so the rest still parses. For example, {"x":1e999} becomes
// {"x":"out of range"}. When nothing is replaced, the input is returned as it is.
QByteArray OutOfRangeNumbersAsText(const QByteArray& text) {
    QByteArray out;
    qsizetype copied = 0; // what lies before it is in out
    Scan(std::string_view(text.constData(), static_cast<size_t>(text.size())), [&](const Token& token) {
        if (token.kind == Token::Kind::Number && !DoubleHolds(token.text)) {
            out.append(text.constData() + copied, token.offset - copied);
            out.append("\"out of range\"");
            copied = token.offset + static_cast<qsizetype>(token.text.size());
        }
    });
    if (copied == 0) {
        return text;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

// A leading UTF-8 byte-order mark is dropped, and empty or all-blank text reads as an empty
// object. Anything else must parse as exactly one object. An error gives the reader's message and
// its byte offset, counted after the mark.
Parsed ParseObject(const QByteArray& text) {
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
    }
    if (std::all_of(body.cbegin(), body.cend(), IsBlank)) {
        return {QJsonObject{}, {}};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return {std::nullopt, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)};
    }
    if (!document.isObject()) {
        return {std::nullopt, QStringLiteral("the text is not one JSON object")};
    }
    return {document.object(), {}};
}

// The parse only confirms that the text is one object; the order comes from the tokens. Each
// value's bytes run from its first token to the next top-level comma or the closing brace, and are
// read again on their own. {"b":1,"a":[2,3]} gives ("b",1) then ("a",[2,3]), and a repeated name
// gives a member each time.
std::vector<Member> MembersInOrder(const QByteArray& text) {
    std::vector<Member> members;
    const Parsed parsed = ParseObject(text);
    if (!parsed.object || parsed.object->isEmpty()) {
        return members;
    }
    // The text is one well-formed object: each member is a name at its
    // level, then a value that ends at the next comma of that level or at
    // the object's closing brace.
    std::optional<QString> name;
    qsizetype valueStart = -1;
    Scan(std::string_view(text.constData(), static_cast<size_t>(text.size())), [&](const Token& token) {
        using Kind = Token::Kind;
        if (token.kind == Kind::Name && token.depth == 1) {
            name = NameText(token.text);
            valueStart = -1;
            return;
        }
        if (!name) {
            return;
        }
        const bool ends = (token.kind == Kind::Comma && token.depth == 1) ||
                          (token.kind == Kind::Close && token.depth == 0);
        if (ends) {
            const QByteArray value = text.mid(valueStart, token.offset - valueStart);
            members.emplace_back(*name, QJsonDocument::fromJson("[" + value + "]").array().at(0));
            name.reset();
        } else if (valueStart < 0) {
            valueStart = token.offset;
        }
    });
    return members;
}

// readMembers runs only when the text parsed as an object, and it adds to refused whatever it will
// not take. Otherwise parsed stays false and error says why.
ReadOutcome
ReadObject(const QByteArray& text,
           const std::function<void(const QJsonObject& object, QStringList& refused)>& readMembers) {
    ReadOutcome outcome;
    const Parsed parsed = ParseObject(text);
    if (!parsed.object) {
        outcome.error = parsed.error;
        return outcome;
    }
    outcome.parsed = true;
    readMembers(*parsed.object, outcome.refused);
    return outcome;
}

std::optional<bool> ReadBool(const QJsonValue& value) {
    if (!value.isBool()) {
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<std::string> ReadText(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

// A number reads as it is. Of strings, only "-0.0", "Infinity" and "-Infinity" map to doubles;
// "NaN" or any other text gives nothing.
std::optional<double> ReadDouble(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    const std::optional<std::string> text = ReadText(value);
    if (!text) {
        return std::nullopt;
    }
    if (*text == kNegativeZero) {
        return -0.0;
    }
    if (*text == kInfinity) {
        return HUGE_VAL;
    }
    if (*text == kMinusInfinity) {
        return -HUGE_VAL;
    }
    return std::nullopt;
}

// Truncates toward zero and clamps beyond the int64 range: 2.9 gives 2, -2.9 gives -2, and 1e19
// gives INT64_MAX. A non-number, or a value that is not finite, gives nothing.
std::optional<int64_t> ReadInteger(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    // 2^63 itself does not fit, hence >=. -2^63 does fit, so the lower check is strict.
    if (number >= kInt64Limit) {
        return INT64_MAX;
    }
    if (number < -kInt64Limit) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(number);
}

} // namespace JsonText
