// The paper tape's rows and the text form of "PaperData.txt": one line per
// row, keystroke text, a Tab, display text. No Qt here: the panel and the
// file code both build on these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TapeFile {

// A row as the tape holds it: views of its two cells, valid while the Rows
// it came from lives and is neither cleared nor assigned to.
struct Row {
    std::string_view keys;    // left column, right-aligned
    std::string_view display; // right column, left-aligned
    friend bool operator==(const Row&, const Row&) = default;
};

// A tape's rows, kept as their texts side by side in large blocks, each row
// "keys<Tab>display" with no line end, and one 32-bit end offset a row: a
// tape costs little more than its file, and a tape of the shortest rows
// about twice its file. A tape only ever grows at its end: a row, once
// there, never moves, a new block is added when the last one is full, and
// the store never needs room for two copies of itself. The cells are kept
// as their cell text (CellText): what is kept is what is written.
class Rows {
  public:
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;

        const_iterator() = default;
        Row operator*() const { return rows_->At(at_, chunk_); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

      private:
        friend class Rows;
        const_iterator(const Rows* rows, std::size_t at) : rows_(rows), at_(at) {}
        const Rows* rows_ = nullptr;
        std::size_t at_ = 0;
        mutable std::size_t chunk_ = 0; // where the last row was found
    };
    using iterator = const_iterator;
    using value_type = Row;
    using size_type = std::size_t;

    Rows() = default;
    Rows(std::initializer_list<Row> rows);
    Rows(std::size_t count, const Row& row);
    Rows(const Rows& other);
    Rows& operator=(const Rows& other);
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&& other) noexcept;
    ~Rows();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The row at `i` (below size()).
    Row operator[](std::size_t i) const;
    Row back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Adds a copy of the row's cell texts; a row of this tape may be added
    // again. Throws std::bad_alloc when there is no room, std::length_error
    // for a row of 4 GiB or more; nothing is added then.
    void push_back(const Row& row);
    void clear();
    // Keeps the first `count` rows and gives back the room of the rest; a
    // count at or past size() changes nothing.
    void KeepFirst(std::size_t count);

    // The bytes of the kept texts: each row's two cells and the Tab between.
    std::size_t TextBytes() const { return textBytes_; }

    friend bool operator==(const Rows& a, const Rows& b);

  private:
    // A block of row texts; the rows from firstRow on, up to the next
    // block's, lie in it one after another.
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t firstRow = 0;
    };
    // Few and large: a block is given back in one call however many rows
    // it held, and its pages are taken only as rows are written into them,
    // so a short tape takes little of its first block.
    static constexpr std::size_t kEndsPerBlock = std::size_t{1} << 20;

    Row At(std::size_t i, std::size_t& chunk) const;
    std::uint32_t& End(std::size_t i) const { return ends_[i / kEndsPerBlock][i % kEndsPerBlock]; }

    std::vector<Chunk> chunks_;
    // Each row's end within its chunk, in blocks that never move.
    std::vector<std::unique_ptr<std::uint32_t[]>> ends_;
    std::size_t size_ = 0;
    std::size_t textBytes_ = 0;
};

// The largest file read as a tape; anything bigger is refused unread.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024 * 1024;
// The most rows a tape file may hold: a file of little but line ends would
// otherwise cost far more memory as rows than as bytes.
inline constexpr std::size_t kMaxRows = std::size_t{8} * 1024 * 1024;

// The line end written after each row and between copied rows.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// How large a tape may be, counted as its file holds it. Reading refuses a
// file past these limits and printing stops the tape at them, so every tape
// that is written can be read back.
struct Limits {
    std::size_t rows = kMaxRows;
    std::size_t bytes = kMaxFileBytes;
};

// A tape's size as its file holds it: rows, and bytes with each row's Tab
// and line end.
struct Size {
    std::size_t rows = 0;
    std::size_t bytes = 0;
    // The size once `row` is added (a cell's text is as long written).
    Size With(const Row& row) const;
    bool Within(const Limits& limits) const { return rows <= limits.rows && bytes <= limits.bytes; }
};
Size SizeOf(const Rows& rows);

// A cell's text as it is stored, shown and written: Tab, CR and LF become a
// blank, so a row can never split into two lines or shift its columns.
std::string CellText(std::string_view text);

// Well-formed UTF-8 for any bytes: each byte that does not belong to a valid
// sequence becomes U+FFFD, so a damaged row keeps the rest of its text.
std::string ValidUtf8(std::string_view bytes);
// True when ValidUtf8 would return the bytes unchanged.
bool IsValidUtf8(std::string_view bytes);

// The number of lines of a text, each ending at CR, LF or CR LF. A line end
// after the last line adds no line; a last line without one still counts.
std::size_t CountLines(std::string_view text);

// One file line as a row: the text before the first Tab, and the text
// between the first and the second Tab (the rest of the line is dropped).
// The row views `line`.
Row ParseLine(std::string_view line);

// The rows of a whole file, one per line as CountLines counts them. The
// byte-order marks at its start are skipped, however many there are.
Rows Parse(std::string_view bytes);

// Cuts a text that comes in pieces into its lines, each without its line
// end, exactly as the whole text would be cut: a line, or the CR LF that
// ends it, may be split between two pieces. The byte-order marks at the
// start are skipped.
class LineSplitter {
  public:
    using Line = std::function<void(std::string_view)>;
    // Calls `line` for each line that ends in this piece.
    void Feed(std::string_view piece, const Line& line);
    // Calls `line` for the last line when the text does not end with a
    // line end.
    void Finish(const Line& line);

  private:
    void Cut(std::string_view piece, const Line& line);
    std::string partial_; // the start of a line that goes on in the next piece
    bool afterCr_ = false;
    bool started_ = false;
};

// The rows of a file read in pieces, the same as Parse gives for the whole
// file; no copy of the whole file is needed.
class RowReader {
  public:
    void Feed(std::string_view piece);
    std::size_t Count() const { return rows_.size(); }
    // The rows, the last line taken even without its line end.
    Rows Finish();

  private:
    void Take(std::string_view line);
    LineSplitter lines_;
    Rows rows_;
};

// The file text of the rows: each row with its line end, an empty tape is
// an empty text.
std::string Serialize(const Rows& rows);
// Adds the row's line, with its line end, to a file text.
void AddLine(std::string& text, const Row& row);

// The clipboard text of the rows: keystroke text, Tab, display text, the
// rows joined by kLineEnd with none after the last.
std::string CopyText(const Rows& rows);

} // namespace TapeFile
