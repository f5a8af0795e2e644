// The paper tape's rows and the text form of "PaperData.txt": one line per
// row, keystroke text, a Tab, display text. No Qt here: the panel and the
// file code both build on these functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TapeFile {

struct Row {
    std::string keys;    // left column, right-aligned
    std::string display; // right column, left-aligned
    friend bool operator==(const Row&, const Row&) = default;
};

using Rows = std::vector<Row>;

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

// The rows of a whole file, one per line as CountLines counts them. A
// leading byte-order mark is skipped.
Rows Parse(std::string_view bytes);

// The file text of the rows: each row with its line end, an empty tape is
// an empty text.
std::string Serialize(const Rows& rows);

// The clipboard text of the rows: keystroke text, Tab, display text, the
// rows joined by kLineEnd with none after the last.
std::string CopyText(const Rows& rows);

} // namespace TapeFile
