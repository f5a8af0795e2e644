#include "tape_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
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

Size Size::With(const Row& row) const {
    return {rows + 1, bytes + row.keys.size() + 1 + row.display.size() + kLineEnd.size()};
}

Size SizeOf(const Rows& rows) {
    return {rows.size(), rows.TextBytes() + rows.size() * kLineEnd.size()};
}

namespace {

// A tape of a few rows takes a few pages; a long one grows by blocks large
// enough that the rest left unused at a block's end does not count and that
// freeing the tape takes few calls.
constexpr std::size_t kFirstChunkBytes = std::size_t{4} * 1024;
constexpr std::size_t kLargestChunkBytes = std::size_t{4} * 1024 * 1024;

// Room for one more, grown the usual way; a list of blocks, it stays small.
template <typename T> void Reserve(std::vector<T>& list) {
    if (list.size() == list.capacity())
        list.reserve(std::max<std::size_t>(8, list.size() * 2));
}

// Copies a cell's text as CellText makes it.
char* PutCell(char* to, std::string_view text) {
    for (const char c : text)
        *to++ = (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return to;
}

} // namespace

Rows::Rows(std::initializer_list<Row> rows) {
    for (const Row& row : rows)
        push_back(row);
}

Rows::Rows(std::size_t count, const Row& row) {
    for (std::size_t i = 0; i < count; ++i)
        push_back(row);
}

Rows::Rows(const Rows& other) {
    for (const Row row : other)
        push_back(row);
}

Rows& Rows::operator=(const Rows& other) {
    if (this != &other) {
        Rows copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Rows::Rows(Rows&& other) noexcept
    : chunks_(std::move(other.chunks_)), ends_(std::move(other.ends_)), size_(std::exchange(other.size_, 0)),
      textBytes_(std::exchange(other.textBytes_, 0)) {
    other.chunks_.clear();
    other.ends_.clear();
}

Rows& Rows::operator=(Rows&& other) noexcept {
    if (this != &other) {
        chunks_ = std::move(other.chunks_);
        ends_ = std::move(other.ends_);
        size_ = std::exchange(other.size_, 0);
        textBytes_ = std::exchange(other.textBytes_, 0);
        other.chunks_.clear();
        other.ends_.clear();
    }
    return *this;
}

Rows::~Rows() = default;

void Rows::clear() {
    chunks_.clear();
    ends_.clear();
    size_ = 0;
    textBytes_ = 0;
}

void Rows::KeepFirst(std::size_t count) {
    if (count >= size_)
        return;
    if (count == 0) {
        clear();
        return;
    }
    // The first chunk starts at row 0, so at least one chunk stays.
    while (chunks_.back().firstRow >= count)
        chunks_.pop_back();
    chunks_.back().used = End(count - 1);
    ends_.resize((count + kEndsPerBlock - 1) / kEndsPerBlock);
    size_ = count;
    textBytes_ = 0;
    for (const Chunk& chunk : chunks_)
        textBytes_ += chunk.used;
}

Row Rows::operator[](std::size_t i) const {
    std::size_t chunk = 0;
    return At(i, chunk);
}

Row Rows::At(std::size_t i, std::size_t& chunk) const {
    // Walking the rows in order finds each in the chunk of the one before
    // or in the next.
    const auto holds = [this, i](std::size_t c) {
        return c < chunks_.size() && chunks_[c].firstRow <= i &&
               (c + 1 == chunks_.size() || chunks_[c + 1].firstRow > i);
    };
    if (!holds(chunk)) {
        if (holds(chunk + 1)) {
            ++chunk;
        } else {
            const auto after =
                std::upper_bound(chunks_.begin(), chunks_.end(), i,
                                 [](std::size_t row, const Chunk& block) { return row < block.firstRow; });
            chunk = static_cast<std::size_t>(after - chunks_.begin()) - 1;
        }
    }
    const Chunk& in = chunks_[chunk];
    const std::size_t start = i == in.firstRow ? 0 : End(i - 1);
    const std::string_view text(in.bytes.get() + start, End(i) - start);
    const std::size_t tab = text.find('\t');
    return {text.substr(0, tab), text.substr(tab + 1)};
}

void Rows::push_back(const Row& row) {
    const std::size_t bytes = row.keys.size() + 1 + row.display.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a tape row of over 4 GiB");
    // Whatever is made is made before anything changes, so a row that finds
    // no room leaves the tape as it was.
    std::unique_ptr<std::uint32_t[]> ends;
    if (size_ == ends_.size() * kEndsPerBlock) {
        ends = std::make_unique_for_overwrite<std::uint32_t[]>(kEndsPerBlock);
        Reserve(ends_);
    }
    const bool fits = !chunks_.empty() && chunks_.back().capacity - chunks_.back().used >= bytes;
    if (!fits) {
        const std::size_t grown =
            chunks_.empty() ? kFirstChunkBytes : std::min(chunks_.back().capacity * 2, kLargestChunkBytes);
        const std::size_t capacity =
            std::min<std::size_t>(std::max(grown, bytes), std::numeric_limits<std::uint32_t>::max());
        Chunk chunk{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0, size_};
        Reserve(chunks_);
        chunks_.push_back(std::move(chunk));
    }
    if (ends)
        ends_.push_back(std::move(ends));
    Chunk& in = chunks_.back();
    char* to = in.bytes.get() + in.used;
    to = PutCell(to, row.keys);
    *to++ = '\t';
    PutCell(to, row.display);
    in.used += bytes;
    End(size_) = static_cast<std::uint32_t>(in.used);
    ++size_;
    textBytes_ += bytes;
}

bool operator==(const Rows& a, const Rows& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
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
    for (const Row row : rows) {
        text += row.keys;
        text += '\t';
        text += row.display;
        text += kLineEnd;
    }
    return text;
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
