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

constexpr std::string_view kNegativeZero = "-0.0";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";
constexpr std::string_view kNotANumber = "NaN";

// 2^63, exactly representable: the first double that no int64 holds.
constexpr double kInt64Limit = 9223372036854775808.0;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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
    if (token.find_first_of("eE") == std::string_view::npos && token.size() < 300) {
        return true;
    }
    if (!IsJsonNumber(token)) {
        return true;
    }
    QByteArray probe;
    probe.reserve(static_cast<qsizetype>(token.size()) + 2);
    probe.append('[').append(token.data(), static_cast<qsizetype>(token.size())).append(']');
    QJsonParseError error{};
    QJsonDocument::fromJson(probe, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

std::string DoubleText(double value) {
    if (std::isnan(value)) {
        return QuotedText(kNotANumber);
    }
    if (std::isinf(value)) {
        return QuotedText(value > 0 ? kInfinity : kMinusInfinity);
    }
    if (value == 0.0) {
        return std::signbit(value) ? QuotedText(kNegativeZero) : std::string("0.0");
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

QByteArray ObjectWriter::Finish() const {
    return QByteArray::fromStdString("{" + text_ + "}");
}

QByteArray OutOfRangeNumbersAsText(const QByteArray& text) {
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    QByteArray out;
    const char* copied = begin; // what lies before it is in out
    for (const char* p = begin; p < end; ++p) {
        if (*p == '"') {
            // To the closing quote: one that no odd run of backslashes escapes.
            for (;;) {
                p = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
                if (p == nullptr) {
                    p = end - 1; // an open string to the end
                    break;
                }
                const char* q = p;
                while (q[-1] == '\\') {
                    --q;
                }
                if ((p - q) % 2 == 0) {
                    break;
                }
            }
            continue;
        }
        if (*p != '-' && (*p < '0' || *p > '9')) {
            continue;
        }
        const char* last = p;
        while (last < end && IsNumberByte(*last)) {
            ++last;
        }
        if (!DoubleHolds(std::string_view(p, static_cast<size_t>(last - p)))) {
            out.append(copied, p - copied);
            out.append("\"out of range\"");
            copied = last;
        }
        p = last - 1;
    }
    if (copied == begin) {
        return text;
    }
    out.append(copied, end - copied);
    return out;
}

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

std::vector<Member> MembersInOrder(const QByteArray& text) {
    std::vector<Member> members;
    const Parsed parsed = ParseObject(text);
    if (!parsed.object || parsed.object->isEmpty()) {
        return members;
    }
    // The text is one well-formed object: each member is its name, a colon
    // and a value that ends at the first comma or closing brace outside
    // strings, brackets and braces.
    const char* p = text.constData();
    const char* const end = p + text.size();
    if (text.startsWith("\xEF\xBB\xBF")) {
        p += 3;
    }
    const auto skipBlanks = [&] {
        while (p < end && IsBlank(*p)) {
            ++p;
        }
    };
    const auto skipString = [&] { // p on the opening quote, left after the closing one
        for (++p; p < end && *p != '"'; ++p) {
            if (*p == '\\') {
                ++p;
            }
        }
        ++p;
    };
    const auto single = [](const QByteArray& json) {
        return QJsonDocument::fromJson("[" + json + "]").array().at(0);
    };
    skipBlanks();
    ++p; // the opening brace
    while (p < end) {
        skipBlanks();
        if (p >= end || *p != '"') {
            break;
        }
        const char* const nameStart = p;
        skipString();
        const QByteArray name(nameStart, p - nameStart);
        skipBlanks();
        ++p; // the colon
        skipBlanks();
        const char* const valueStart = p;
        int depth = 0;
        while (p < end && (depth > 0 || (*p != ',' && *p != '}'))) {
            if (*p == '"') {
                skipString();
                continue;
            }
            depth += (*p == '[' || *p == '{') ? 1 : (*p == ']' || *p == '}') ? -1 : 0;
            ++p;
        }
        members.emplace_back(single(name).toString(), single(QByteArray(valueStart, p - valueStart)));
        ++p; // the comma or the closing brace
    }
    return members;
}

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

std::optional<int64_t> ReadInteger(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    if (number >= kInt64Limit) {
        return INT64_MAX;
    }
    if (number < -kInt64Limit) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(number);
}

} // namespace JsonText
