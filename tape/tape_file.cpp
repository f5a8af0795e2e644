// The text of "PaperData.txt": any bytes mended into UTF-8, cut into lines
// and read as rows, and rows written back as lines or as clipboard text.
#include "tape_file.h"

#include <utility>

namespace TapeFile {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of s, or 0 when there
// is none; `prefix` receives how many bytes form the longest start of a valid
// sequence (at least 1), which is what one replacement character stands for.
std::size_t SequenceLength(std::string_view s, std::size_t& prefix) {
    const auto lead = static_cast<unsigned char>(s[0]);
    prefix = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80; // allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size())
            return 0;
        const auto byte = static_cast<unsigned char>(s[i]);
        const bool ok = i == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
        if (!ok)
            return 0;
        prefix = i + 1;
    }
    return length;
}

// Calls f with each line of text, without its line end (CR, LF or CR LF).
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        f(text.substr(start, i - start));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        f(text.substr(start));
}

} // namespace

std::string CellText(std::string_view text) {
    std::string cell(text);
    for (char& c : cell) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return cell;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        std::size_t prefix = 1;
        const std::size_t length = SequenceLength(bytes.substr(i), prefix);
        if (length == 0) {
            out.append(kReplacement);
            i += prefix;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t prefix = 1;
        const std::size_t length = SequenceLength(bytes.substr(i), prefix);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::size_t CountLines(std::string_view text) {
    std::size_t count = 0;
    ForEachLine(text, [&count](std::string_view) { ++count; });
    return count;
}

Row ParseLine(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return {line, {}};
    const std::string_view rest = line.substr(tab + 1);
    return {line.substr(0, tab), rest.substr(0, rest.find('\t'))};
}

Rows Parse(std::string_view bytes) {
    RowReader reader;
    reader.Feed(bytes);
    return reader.Finish();
}

void LineSplitter::Feed(std::string_view piece, const Line& line) {
    if (piece.empty())
        return;
    if (!started_) {
        // Every mark at the start is skipped, not only the first: a mark
        // kept as text would begin the first row, and the file written from
        // it would begin with a mark that the next reading skips. A mark may
        // come in pieces too.
        partial_.append(piece);
        std::string_view text = partial_;
        while (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        if (text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
            partial_.erase(0, partial_.size() - text.size());
            return;
        }
        started_ = true;
        std::string first = std::move(partial_);
        partial_.clear();
        Cut(std::string_view(first).substr(first.size() - text.size()), line);
        return;
    }
    Cut(piece, line);
}

void LineSplitter::Cut(std::string_view piece, const Line& line) {
    std::size_t i = 0;
    // The LF of a CR LF whose CR ended the last piece.
    if (afterCr_ && !piece.empty() && piece[0] == '\n')
        i = 1;
    afterCr_ = false;
    std::size_t start = i;
    while (i < piece.size()) {
        const char c = piece[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        if (partial_.empty()) {
            line(piece.substr(start, i - start));
        } else {
            partial_.append(piece.substr(start, i - start));
            line(partial_);
            partial_.clear();
        }
        if (c == '\r' && i + 1 == piece.size())
            afterCr_ = true;
        i += (c == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    partial_.append(piece.substr(start));
}

void LineSplitter::Finish(const Line& line) {
    if (!partial_.empty())
        line(partial_);
    partial_.clear();
}

void RowReader::Take(std::string_view line) {
    // The usual line is valid UTF-8 and is taken as it lies; only a damaged
    // one is mended first.
    if (IsValidUtf8(line)) {
        rows_.push_back(ParseLine(line));
    } else {
        const std::string mended = ValidUtf8(line);
        rows_.push_back(ParseLine(mended));
    }
}

void RowReader::Feed(std::string_view piece) {
    lines_.Feed(piece, [this](std::string_view line) { Take(line); });
}

Rows RowReader::Finish() {
    lines_.Finish([this](std::string_view line) { Take(line); });
    return std::move(rows_);
}

std::string Serialize(const Rows& rows) {
    std::string text;
    text.reserve(SizeOf(rows).bytes);
    for (const Row row : rows)
        AddLine(text, row);
    return text;
}

void AddLine(std::string& text, const Row& row) {
    // Each cell as it is kept: what is kept is what is written.
    text += row.keys;
    text += '\t';
    text += row.display;
    text += kLineEnd;
}

std::string CopyText(const Rows& rows) {
    std::string text;
    if (rows.empty())
        return text;
    text.reserve(SizeOf(rows).bytes - kLineEnd.size());
    bool first = true;
    for (const Row row : rows) {
        if (!first)
            text += kLineEnd;
        first = false;
        text += row.keys;
        text += '\t';
        text += row.display;
    }
    return text;
}

} // namespace TapeFile
