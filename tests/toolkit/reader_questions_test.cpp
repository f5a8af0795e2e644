// The rules a screen reader's question is held to before the platform's
// bridge answers it: its arguments as its method takes them, and every
// index within what the object holds.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "toolkit/reader_questions.h"

namespace {

using ReaderQuestions::Cell;
using ReaderQuestions::Holds;

// Full D-Bus interface names, shared by the rows below; a lookup with a short name such as
// Accessible finds nothing.
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kText = "org.a11y.atspi.Text";

// One lookup case. The signature is in D-Bus type letters: i is an int32, u an unsigned, s a
// string, b a boolean, d a double and v a variant.
struct Known {
    const char* rule;
    const char* interface;
    const char* member;
    const char* signature; // nullptr: not served
};

// Find looks a question up by its full interface name and member; a member known on one interface
// is not found on another.
TEST(ReaderQuestions, EachQuestionIsKnownWithTheArgumentsItTakes) {
    const Known known[] = {
        {"a child by its index", kAccessible, "GetChildAtIndex", "i"},
        {"a range of a text", kText, "GetText", "ii"},
        {"the piece at an offset", kText, "GetTextAtOffset", "iu"},
        {"the box of a range", kText, "GetRangeExtents", "iiu"},
        {"a run of attributes", kText, "GetAttributeRun", "ib"},
        {"the ranges within a box", kText, "GetBoundedRanges", "iiiiuuu"},
        {"text put in", "org.a11y.atspi.EditableText", "InsertText", "isi"},
        {"a value set", "org.a11y.atspi.Value", "SetCurrentValue", "d"},
        {"a cell's rows", kTable, "GetRowExtentAt", "ii"},
        {"a property", "org.freedesktop.DBus.Properties", "Get", "ss"},
        {"a property set", "org.freedesktop.DBus.Properties", "Set", "ssv"},
        {"a member of another interface", kText, "GetChildAtIndex", nullptr},
        {"a member of none", kAccessible, "GetEverything", nullptr},
        {"the interface's name alone", "Accessible", "GetChildAtIndex", nullptr},
    };
    for (const Known& question : known) {
        const ReaderQuestions::Question* found = ReaderQuestions::Find(question.interface, question.member);
        if (question.signature == nullptr) {
            EXPECT_EQ(found, nullptr) << question.rule;
            continue;
        }
        ASSERT_NE(found, nullptr) << question.rule;
        EXPECT_EQ(found->signature, question.signature) << question.rule;
    }
    // Served tells whether the guard takes questions on an interface at all. Collection and
    // Properties are served, while Introspectable and Peer are not, as the guard test's Introspect
    // question shows by passing untouched.
    EXPECT_TRUE(ReaderQuestions::Served("org.a11y.atspi.Collection")) << "a member no rule knows is refused";
    EXPECT_TRUE(ReaderQuestions::Served("org.freedesktop.DBus.Properties"));
    EXPECT_FALSE(ReaderQuestions::Served("org.freedesktop.DBus.Introspectable"));
    EXPECT_FALSE(ReaderQuestions::Served("org.freedesktop.DBus.Peer"));
}

// FindProperty matches interface and name exactly. A method's name, with or without its Get
// prefix, and another interface's property find nothing, which is why Get of such names is
// answered with UnknownProperty.
TEST(ReaderQuestions, APropertyIsKnownOnlyByItsOwnInterfaceAndName) {
    using ReaderQuestions::Access;
    struct Named {
        const char* rule;
        const char* interface;
        const char* name;
        const char* type; // nullptr: no property the bridge serves
        // Read unless a row says otherwise. Write allows Set; WriteUnanswered marks the
        // Application Id, which the guard test sets on the root and leaves to the bridge.
        Access access = Access::Read;
    };
    const Named named[] = {
        {"a name", kAccessible, "Name", "s"},
        {"a parent", kAccessible, "Parent", "(so)"},
        {"a text's length", kText, "CharacterCount", "i"},
        {"a table's caption", kTable, "Caption", "(so)"},
        {"a value, set", "org.a11y.atspi.Value", "CurrentValue", "d", Access::Write},
        {"the registry's id, set without an answer", "org.a11y.atspi.Application", "Id", "i",
         Access::WriteUnanswered},
        {"a method's name", kText, "BoundedRanges", nullptr},
        {"a method's whole name", kText, "GetBoundedRanges", nullptr},
        {"a table method's name", kTable, "RowColumnExtentsAtIndex", nullptr},
        {"another interface's property", kText, "Name", nullptr},
        {"a property the bridge leaves unanswered", kAccessible, "Locale", nullptr},
        {"an editable text's, which has none", "org.a11y.atspi.EditableText", "TextContents", nullptr},
        {"no name", kAccessible, "", nullptr},
        {"the interface's name alone", "Accessible", "Name", nullptr},
    };
    for (const Named& property : named) {
        const ReaderQuestions::Property* found =
            ReaderQuestions::FindProperty(property.interface, property.name);
        if (property.type == nullptr) {
            EXPECT_EQ(found, nullptr) << property.rule;
            continue;
        }
        ASSERT_NE(found, nullptr) << property.rule;
        EXPECT_EQ(found->type, property.type) << property.rule;
        EXPECT_EQ(found->access, property.access) << property.rule;
    }
}

// Listed decides from an object's flags which interfaces it has. Every object here has Accessible;
// only the application has Application; the two widgets have Component and Action besides their
// own. None of the three lists Value or Selection, and an empty name is never listed.
TEST(ReaderQuestions, AnObjectHasTheInterfacesItLists) {
    // Designated initialisers leave every flag that is not named false.
    const ReaderQuestions::Lists root{.application = true};
    const ReaderQuestions::Lists field{.text = true, .editableText = true};
    const ReaderQuestions::Lists table{.table = true};
    struct Has {
        const char* interface;
        bool root;
        bool field;
        bool table;
    };
    const Has has[] = {
        {kAccessible, true, true, true},
        {"org.a11y.atspi.Application", true, false, false},
        {"org.a11y.atspi.Component", false, true, true},
        {"org.a11y.atspi.Action", false, true, true},
        {kText, false, true, false},
        {"org.a11y.atspi.EditableText", false, true, false},
        {"org.a11y.atspi.Value", false, false, false},
        {kTable, false, false, true},
        {"org.a11y.atspi.Selection", false, false, false},
        {"", false, false, false},
    };
    for (const Has& interface : has) {
        EXPECT_EQ(ReaderQuestions::Listed(interface.interface, root), interface.root) << interface.interface;
        EXPECT_EQ(ReaderQuestions::Listed(interface.interface, field), interface.field)
            << interface.interface;
        EXPECT_EQ(ReaderQuestions::Listed(interface.interface, table), interface.table)
            << interface.interface;
    }
}

// One index case. Holds gives three counts: the first bounds child indexes, the second rows and
// the third columns, as the rows below show. within is WithinReach's verdict; child and cell are
// what ChildAsked and CellAsked must return, empty when the question names neither.
struct Reach {
    const char* rule;
    const char* interface;
    const char* member;
    std::vector<int> arguments;
    Holds holds;
    bool within;
    std::optional<int> child;
    std::optional<Cell> cell;
};

// With Holds {9, 2, 3}, a table of 2 rows by 3 columns, cell (1, 2) is the last.
// GetRowColumnExtentsAtIndex(5) gives row 5 / 3 = 1 and column 5 % 3 = 2, and index 6 equals 2 x
// 3, so it is out.
TEST(ReaderQuestions, EveryIndexNamesSomethingTheObjectHolds) {
    // For the huge table of INT_MAX rows by 2 columns, index INT_MAX is row INT_MAX / 2 with
    // remainder 1, so it is within even though rows x columns cannot be held in an int.
    // GetRowAtIndex is bounded by the five children, not by the four cells.
    const Reach reaches[] = {
        {"the only child", kAccessible, "GetChildAtIndex", {0}, {1, 0, 0}, true, 0, {}},
        {"a child past the last", kAccessible, "GetChildAtIndex", {2}, {1, 0, 0}, false, {}, {}},
        {"a child before the first", kAccessible, "GetChildAtIndex", {-1}, {1, 0, 0}, false, {}, {}},
        {"the largest child", kAccessible, "GetChildAtIndex", {INT_MAX}, {3, 0, 0}, false, {}, {}},
        {"a child of none", kAccessible, "GetChildAtIndex", {0}, {0, 0, 0}, false, {}, {}},
        {"a child's index not given", kAccessible, "GetChildAtIndex", {}, {3, 0, 0}, false, {}, {}},
        {"the row of a child, a header among them", kTable, "GetRowAtIndex", {4}, {5, 2, 2}, true, 4, {}},
        {"the row of a child past the last", kTable, "GetRowAtIndex", {5}, {5, 2, 2}, false, {}, {}},
        {"a cell of an empty table", kTable, "GetRowExtentAt", {0, 0}, {1, 0, 3}, false, {}, {}},
        {"the last cell", kTable, "GetColumnExtentAt", {1, 2}, {9, 2, 3}, true, {}, Cell{1, 2}},
        {"a cell past the last column", kTable, "IsSelected", {1, 3}, {9, 2, 3}, false, {}, {}},
        {"a cell past the last row", kTable, "GetAccessibleAt", {2, 0}, {9, 2, 3}, false, {}, {}},
        {"a cell at a negative column", kTable, "GetIndexAt", {0, -1}, {9, 2, 3}, false, {}, {}},
        {"a row past the last", kTable, "IsRowSelected", {2}, {9, 2, 3}, false, {}, {}},
        {"the last column", kTable, "GetColumnHeader", {2}, {9, 2, 3}, true, {}, {}},
        {"a column past the last", kTable, "RemoveColumnSelection", {3}, {9, 2, 3}, false, {}, {}},
        {"the last cell row by row",
         kTable,
         "GetRowColumnExtentsAtIndex",
         {5},
         {9, 2, 3},
         true,
         {},
         Cell{1, 2}},
        {"a cell past the last row by row",
         kTable,
         "GetRowColumnExtentsAtIndex",
         {6},
         {9, 2, 3},
         false,
         {},
         {}},
        {"a cell of an empty table row by row",
         kTable,
         "GetRowColumnExtentsAtIndex",
         {0},
         {1, 0, 3},
         false,
         {},
         {}},
        // rows x columns is past the largest integer.
        {"a cell of a huge table",
         kTable,
         "GetRowColumnExtentsAtIndex",
         {INT_MAX},
         {0, INT_MAX, 2},
         true,
         {},
         Cell{INT_MAX / 2, 1}},
        {"no index", kText, "GetText", {INT_MIN, INT_MAX}, {0, 0, 0}, true, {}, {}},
    };
    // Every row's question must be known, so Find is asserted before the three checks.
    for (const Reach& reach : reaches) {
        const ReaderQuestions::Question* question = ReaderQuestions::Find(reach.interface, reach.member);
        ASSERT_NE(question, nullptr) << reach.rule;
        EXPECT_EQ(ReaderQuestions::WithinReach(*question, reach.arguments, reach.holds), reach.within)
            << reach.rule;
        EXPECT_EQ(ReaderQuestions::ChildAsked(*question, reach.arguments, reach.holds), reach.child)
            << reach.rule;
        EXPECT_EQ(ReaderQuestions::CellAsked(*question, reach.arguments, reach.holds), reach.cell)
            << reach.rule;
    }
}

// PieceAt's input and its expected Piece. The Piece's first value tells whether the question goes
// on to the bridge, and when it does, its second value is the offset to ask at.
struct PieceCase {
    const char* rule;
    int offset;
    unsigned boundary; // 0 a character, 1 and 2 a word, 3 and 4 a sentence, 5 and 6 a line
    int length;
    ReaderQuestions::Piece piece;
};

// The toolkit's own search for a word or sentence walks for ever from the
// end of a text and from -1.
TEST(ReaderQuestions, APieceAtTheEndIsAskedAtTheLastCharacter) {
    // A text of five characters: a word or sentence at offset 5 is asked at 4, the last character,
    // while a character or line at 5 keeps its offset. A word before the start, past the end, or
    // in an empty text is not asked at all, while a character at -1 still passes.
    const PieceCase cases[] = {
        {"a word inside the text", 2, 1, 5, {true, 2}},
        {"the word at the end", 5, 1, 5, {true, 4}},
        {"the sentence at the end", 5, 4, 5, {true, 4}},
        {"the character at the end", 5, 0, 5, {true, 5}},
        {"the line at the end", 5, 6, 5, {true, 5}},
        {"a word before the start", -1, 2, 5, {false, -1, -1, -1}},
        {"a word past the end", 6, 3, 5, {false, 6, -1, -1}},
        {"a word of no text", 0, 1, 0, {false, 0, 0, 0}},
        {"a character before the start", -1, 0, 5, {true, -1}},
    };
    for (const PieceCase& piece : cases)
        EXPECT_EQ(ReaderQuestions::PieceAt(piece.offset, piece.boundary, piece.length), piece.piece)
            << piece.rule;
}

} // namespace
