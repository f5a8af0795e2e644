#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rule_name.h"
#include "support/tape_cells.h"
#include "tape/tape_file.h"

using TapeFile::Row;
using TapeFile::Rows;

namespace {

struct ParseCase {
    const char* rule;
    std::string bytes;
    TapeCells rows;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeFileParse : public testing::TestWithParam<ParseCase> {};

TEST_P(TapeFileParse, RowsOfTheFile) {
    EXPECT_EQ(TapeFile::Parse(GetParam().bytes), RowsOf(GetParam().rows)) << GetParam().rule;
    EXPECT_EQ(TapeFile::CountLines(GetParam().bytes), GetParam().rows.size()) << GetParam().rule;
}

// A long file is read in pieces: wherever they are cut, even inside a CR LF,
// a UTF-8 sequence or the byte-order mark, the rows are the same.
TEST_P(TapeFileParse, SameRowsWhereverThePiecesAreCut) {
    const std::string& bytes = GetParam().bytes;
    const Rows expected = RowsOf(GetParam().rows);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        TapeFile::RowReader reader;
        reader.Feed(std::string_view(bytes).substr(0, cut));
        reader.Feed(std::string_view(bytes).substr(cut));
        EXPECT_EQ(reader.Finish(), expected) << GetParam().rule << ", cut at " << cut;
    }
    TapeFile::RowReader byteByByte;
    for (const char& byte : bytes)
        byteByByte.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(byteByByte.Finish(), expected) << GetParam().rule << ", byte by byte";
}

// What a load gives, a save writes and the next load reads back: the same
// rows, so a tape never changes by being kept.
TEST_P(TapeFileParse, SavedAndReadAgainTheSame) {
    const Rows rows = TapeFile::Parse(GetParam().bytes);
    EXPECT_EQ(TapeFile::Parse(TapeFile::Serialize(rows)), rows) << GetParam().rule;
}

const std::string kFfd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFileParse,
    testing::Values(
        ParseCase{"empty file: empty tape", "", {}},
        ParseCase{"keys and display split at the Tab", "[ + ]\t 3.00\n", {{"[ + ]", " 3.00"}}},
        ParseCase{"no Tab: whole line is the keystroke text", "12.5\n", {{"12.5", ""}}},
        ParseCase{"a third field is dropped", "a\tb\tc\n", {{"a", "b"}}},
        ParseCase{"two Tabs in a row: empty display", "a\t\tc\n", {{"a", ""}}},
        ParseCase{"leading Tab: empty keystroke text", "\t 1.00\n", {{"", " 1.00"}}},
        ParseCase{"blanks at the field ends stay", "  x  \t  y  \n", {{"  x  ", "  y  "}}},
        ParseCase{"blank line inside: a row of two empty texts",
                  "a\tb\n\nc\td\n",
                  {{"a", "b"}, {"", ""}, {"c", "d"}}},
        ParseCase{"LF line ends", "a\t1\nb\t2\n", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"CR line ends", "a\t1\rb\t2\r", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"CR LF line ends", "a\t1\r\nb\t2\r\n", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"mixed line ends", "a\r\nb\rc\nd", {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}},
        ParseCase{"LF then CR are two line ends", "a\n\rb", {{"a", ""}, {"", ""}, {"b", ""}}},
        ParseCase{"CR CR LF: an empty line between", "a\r\r\nb", {{"a", ""}, {"", ""}, {"b", ""}}},
        ParseCase{"no final line end: the last line is a row", "a\t1\nb\t2", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"a lone line end is one empty row", "\n", {{"", ""}}},
        ParseCase{"byte-order mark skipped",
                  "\xEF\xBB\xBF"
                  "a\tb\n",
                  {{"a", "b"}}},
        ParseCase{"two byte-order marks: both skipped",
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "a\tb\n",
                  {{"a", "b"}}},
        ParseCase{"a mark after the start is text",
                  "a\xEF\xBB\xBF\tb\n\xEF\xBB\xBF"
                  "c\n",
                  {{"a\xEF\xBB\xBF", "b"},
                   {"\xEF\xBB\xBF"
                    "c",
                    ""}}},
        ParseCase{"the start of a mark alone is a damaged row", "\xEF\xBB", {{kFfd, ""}}},
        ParseCase{"UTF-8 text kept", "RCL \xC3\xB7\t\xE2\x80\x94\n", {{"RCL \xC3\xB7", "\xE2\x80\x94"}}},
        ParseCase{"invalid byte replaced, row kept",
                  "1\xFF"
                  "2\tx\ny\n",
                  {{"1" + kFfd + "2", "x"}, {"y", ""}}},
        ParseCase{"NUL kept inside a cell", std::string("a\0b\tc\n", 6), {{std::string("a\0b", 3), "c"}}}),
    NamedByRule{});

struct Utf8Case {
    const char* rule;
    std::string bytes;
    std::string text;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.rule;
}

class TapeFileUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(TapeFileUtf8, InvalidSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(TapeFile::ValidUtf8(GetParam().bytes), GetParam().text) << GetParam().rule;
    // What needs no mending is read without a copy.
    EXPECT_EQ(TapeFile::IsValidUtf8(GetParam().bytes), GetParam().bytes == GetParam().text)
        << GetParam().rule;
}

// One U+FFFD per maximal start of a valid sequence, as Unicode recommends.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFileUtf8,
    testing::Values(Utf8Case{"valid two, three and four bytes kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                             "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                    Utf8Case{"lone continuation byte",
                             "a\x80"
                             "b",
                             "a" + kFfd + "b"},
                    Utf8Case{"lead byte followed by ASCII", "\xC3(", kFfd + "("},
                    Utf8Case{"truncated three-byte sequence at the end", "x\xE2\x82", "x" + kFfd},
                    Utf8Case{"overlong two-byte form", "\xC0\xAF", kFfd + kFfd},
                    Utf8Case{"overlong three-byte form", "\xE0\x80\xAF", kFfd + kFfd + kFfd},
                    Utf8Case{"surrogate", "\xED\xA0\x80", kFfd + kFfd + kFfd},
                    Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", kFfd + kFfd + kFfd + kFfd},
                    Utf8Case{"bytes never valid", "\xFE\xFF", kFfd + kFfd}),
    NamedByRule{});

TEST(TapeFileWrite, RowsLineByLineWithTabs) {
    const Rows rows{{"[ 1 ]", " 1.00"}, {"", " 2.00"}, {"X =  2.00", "L"}};
    EXPECT_EQ(TapeFile::Serialize(rows), "[ 1 ]\t 1.00\n\t 2.00\nX =  2.00\tL\n");
    EXPECT_EQ(TapeFile::Serialize({}), "");
}

TEST(TapeFileWrite, TabCrLfInsideACellAreWrittenAsBlanks) {
    EXPECT_EQ(TapeFile::Serialize({{"a\tb", "c\rd\ne"}}), "a b\tc d e\n");
    EXPECT_EQ(TapeFile::CellText("\t\r\n"), "   ");
}

TEST(TapeFileWrite, RoundTripKeepsRowsTextsAndOrder) {
    const Rows rows{{"", ""},
                    {"  lead and trail  ", "  "},
                    {"\xE2\x80\x94 \xC3\xB7", " -1,234.50"},
                    {"*ERROR: '\xC3\xB7' operation*", ""},
                    {"X =  12.50", "L"}};
    EXPECT_EQ(TapeFile::Parse(TapeFile::Serialize(rows)), rows);
}

struct SizeCase {
    const char* rule;
    TapeCells rows;
    std::size_t bytes;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeFileSize : public testing::TestWithParam<SizeCase> {};

// A tape is measured as its file: what the count says is what is written.
TEST_P(TapeFileSize, CountedAsTheFileHoldsIt) {
    const Rows rows = RowsOf(GetParam().rows);
    const TapeFile::Size size = TapeFile::SizeOf(rows);
    EXPECT_EQ(size.rows, rows.size()) << GetParam().rule;
    EXPECT_EQ(size.bytes, GetParam().bytes) << GetParam().rule;
    EXPECT_EQ(TapeFile::Serialize(rows).size(), GetParam().bytes) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFileSize,
    testing::Values(SizeCase{"empty tape: nothing", {}, 0},
                    SizeCase{"texts, a Tab and a line end", {{"[ + ] =", " 3.00"}}, 7 + 1 + 5 + 1},
                    SizeCase{"an empty row still has its Tab and line end", {{"", ""}, {"", ""}}, 4},
                    SizeCase{"UTF-8 counted in bytes", {{"\xC3\xB7", "\xE2\x80\x94"}}, 2 + 1 + 3 + 1}),
    NamedByRule{});

struct LimitCase {
    const char* rule;
    TapeFile::Size size;
    bool within;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeFileLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(TapeFileLimits, BothLimitsAreInclusive) {
    EXPECT_EQ(GetParam().size.Within(TapeFile::Limits{3, 40}), GetParam().within) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeFileLimits,
                         testing::Values(LimitCase{"empty", {0, 0}, true},
                                         LimitCase{"at both limits", {3, 40}, true},
                                         LimitCase{"one row over", {4, 40}, false},
                                         LimitCase{"one byte over", {3, 41}, false}),
                         NamedByRule{});

// Whatever a tape can grow to is read back: rows added up to the limits,
// written and read again, are the same rows and fit the same limits.
TEST(TapeFileLimits, ATapeGrownToItsLimitsIsReadBack) {
    const TapeFile::Limits limits{5, 60};
    for (const Row& next : {Row{"[ 1 ]", " 1.00"}, Row{"[ GTO ] 001", ""}}) {
        Rows rows;
        TapeFile::Size size;
        while (size.With(next).Within(limits)) {
            size = size.With(next);
            rows.push_back(next);
        }
        ASSERT_FALSE(rows.empty());
        const Rows back = TapeFile::Parse(TapeFile::Serialize(rows));
        EXPECT_EQ(back, rows);
        EXPECT_TRUE(TapeFile::SizeOf(back).Within(limits));
    }
}

struct CopyCase {
    const char* rule;
    TapeCells rows;
    std::string text;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeFileCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(TapeFileCopy, RowsJoinedByTheLineEnd) {
    EXPECT_EQ(TapeFile::CopyText(RowsOf(GetParam().rows)), GetParam().text) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeFileCopy,
                         testing::Values(CopyCase{"empty tape: empty text", {}, ""},
                                         CopyCase{
                                             "one row: no line end", {{"[ + ]", " 3.00"}}, "[ + ]\t 3.00"},
                                         CopyCase{"rows joined by LF, none after the last",
                                                  {{"a", "1"}, {"", "2"}, {"c", ""}},
                                                  "a\t1\n\t2\nc\t"}),
                         NamedByRule{});

} // namespace

// The rows are kept in blocks that fill and an index that grows by blocks:
// rows on either side of each edge, a row larger than any block, a row of
// the tape added to it again, come back by number and in order as given,
// and a copy or a moved tape holds the same.
TEST(TapeFileRows, EveryRowComesBackAcrossBlocks) {
    std::vector<std::pair<std::string, std::string>> given;
    Rows rows;
    const auto add = [&](const std::string& keys, const std::string& display) {
        rows.push_back({keys, display});
        given.emplace_back(keys, display);
    };
    const auto addAgain = [&](std::size_t i) {
        rows.push_back(rows[i]);
        given.push_back(given[i]);
    };
    for (int i = 0; i < 20000; ++i) {
        add("[ " + std::to_string(i) + " ]", i % 7 == 0 ? "" : " " + std::to_string(i * 3) + ".00");
        if (i == 15000) {
            const std::size_t large = given.size();
            add(std::string(std::size_t{5} << 20, 'k'), "d");
            addAgain(large); // needs a block of its own, the row it copies stays where it was
        }
        if (i % 997 == 0)
            addAgain(given.size() / 2);
    }
    add("", "");
    // Short rows past the first block of the index, and one more after them.
    const std::size_t varied = given.size();
    const std::size_t filled = (std::size_t{1} << 20) + 2;
    while (rows.size() < filled)
        rows.push_back({"", "x"});
    rows.push_back({"[ last ]", " 9.00"});
    const auto expected = [&](std::size_t i) {
        if (i < varied)
            return Row{given[i].first, given[i].second};
        return i < filled ? Row{"", "x"} : Row{"[ last ]", " 9.00"};
    };

    ASSERT_EQ(rows.size(), filled + 1);
    std::string file;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i], expected(i)) << "row " << i;
        const Row row = expected(i);
        file.append(row.keys).append("\t").append(row.display).append("\n");
    }
    std::size_t at = 0;
    for (const Row row : rows) {
        ASSERT_EQ(row, expected(at)) << "row " << at << " in order";
        ++at;
    }
    EXPECT_EQ(at, rows.size());
    EXPECT_EQ(TapeFile::SizeOf(rows).bytes, file.size());
    EXPECT_EQ(TapeFile::Serialize(rows), file);

    Rows copy = rows;
    EXPECT_EQ(copy, rows);
    const Rows moved = std::move(copy);
    EXPECT_EQ(moved, rows);
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved tape is empty and usable
    copy.push_back({"[ 1 ]", " 1.00"});
    EXPECT_EQ(copy, (Rows{{"[ 1 ]", " 1.00"}}));
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(TapeFile::SizeOf(copy).bytes, 0u);
}

// A tape keeps what its file would hold: a Tab, CR or LF inside a cell is a
// blank as soon as the row is added.
TEST(TapeFileRows, CellsAreKeptAsTheirCellText) {
    Rows rows{{"a\tb", "c\rd\ne"}, {"\t", "\t"}};
    EXPECT_EQ(rows[0], (Row{"a b", "c d e"}));
    EXPECT_EQ(rows[1], (Row{" ", " "}));
}

// A tape cut back (a file whose last rows do not fit) keeps its first rows
// whole, whichever block the cut falls in, counts only them, and takes new
// rows after them as a tape that never held the rest.
TEST(TapeFileRows, KeepFirstCutsAcrossBlocks) {
    const auto rowAt = [](std::size_t i) {
        return std::pair<std::string, std::string>{"[ " + std::to_string(i) + " ]", std::string(i % 50, 'd')};
    };
    constexpr std::size_t kMade = 3000; // some 100 KiB: several blocks
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{77}, std::size_t{2999},
                                   std::size_t{1500}, kMade, kMade + 5}) {
        Rows rows;
        for (std::size_t i = 0; i < kMade; ++i) {
            const auto [keys, display] = rowAt(i);
            rows.push_back({keys, display});
        }
        rows.KeepFirst(keep);
        const std::size_t kept = std::min(keep, kMade);
        rows.push_back({"[ new ]", " 1.00"});
        ASSERT_EQ(rows.size(), kept + 1) << "keep " << keep;
        std::string file;
        for (std::size_t i = 0; i < kept; ++i) {
            const auto [keys, display] = rowAt(i);
            ASSERT_EQ(rows[i], (Row{keys, display})) << "keep " << keep << ", row " << i;
            file.append(keys).append("\t").append(display).append("\n");
        }
        EXPECT_EQ(rows[kept], (Row{"[ new ]", " 1.00"})) << "keep " << keep;
        file.append("[ new ]\t 1.00\n");
        EXPECT_EQ(TapeFile::Serialize(rows), file) << "keep " << keep;
        EXPECT_EQ(TapeFile::SizeOf(rows).bytes, file.size()) << "keep " << keep;
    }
}
