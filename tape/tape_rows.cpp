// The tape's rows in memory: their sizes as the file counts them, and the
// chunked store that holds a long tape in few blocks.
#include "tape_file.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace TapeFile {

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

} // namespace TapeFile
