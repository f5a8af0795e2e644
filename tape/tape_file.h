// The paper tape's rows and the text form of "PaperData.txt": one line per
// row, keystroke text, a Tab, display text. No Qt here: the panel and the
// file code both build on these functions.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace TapeFile {

struct Row {
    std::string keys;    // left column, right-aligned
    std::string display; // right column, left-aligned
    friend bool operator==(const Row&, const Row&) = default;
};

// A tape only ever grows at its end: a row, once there, never moves, so a
// row printed after a long tape was loaded costs what any other row costs,
// and the store never needs room for two copies of itself.
using Rows = std::deque<Row>;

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

// The clipboard text of the rows: keystroke text, Tab, display text, the
// rows joined by kLineEnd with none after the last.
std::string CopyText(const Rows& rows);

} // namespace TapeFile
