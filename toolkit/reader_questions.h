// Every question a screen reader may ask of the window, as the platform's
// accessibility bridge serves them: each method by its interface and name,
// the arguments it takes (a D-Bus signature) and what its index arguments
// name. The guard in front of the bridge (reader_guard.h) asks these rules
// before a question reaches the bridge, which reads arguments that are not
// there and objects that do not exist as if they were.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ReaderQuestions {

// What an index argument names, and so the range it must lie in.
enum class Index {
    None,   // no index, or one the bridge keeps within range itself
    Child,  // a child of the object: 0 .. children - 1
    Row,    // a row of the table: 0 .. rows - 1
    Column, // a column of the table: 0 .. columns - 1
    Cell,   // a cell, row by row: 0 .. rows x columns - 1
};

// What a question is answered when an index names nothing: the answer the
// bridge gives for nothing of that kind.
enum class Nothing {
    NullObject, // the null object reference
    MinusOne,   // the integer -1
    Zero,       // the integer 0
    EmptyText,  // ""
    False,      // false
    NoCell,     // (false, -1, -1, 0, 0, false): no row, column, spans nor selection
};

// Questions the bridge cannot answer, answered by the guard itself.
enum class Own {
    None,         // the bridge answers
    EmptyRanges,  // an empty list of ranges: the bridge sends no answer
    PropertyEach, // an error asking for each property with Get: the bridge ends the window
};

struct Question {
    std::string_view interface;
    std::string_view member;
    std::string_view signature; // the arguments it takes
    Index first = Index::None;  // what its first argument names
    Index second = Index::None; // and its second
    Nothing nothing = Nothing::NullObject;
    Own own = Own::None;
};

// The question of that interface and member; none for a member the bridge
// does not serve.
const Question* Find(std::string_view interface, std::string_view member);

// A property of an interface, as a reader asks for it with the properties'
// Get and changes it with Set. The bridge answers Get(interface, name) and
// Set(interface, name, value) by its method "Get"/"Set" + name, reading the
// arguments that method takes: a name that is no property of the interface
// (a method's, another interface's) reads arguments that are not there.
enum class Access {
    Read,
    Write,           // and the bridge answers the change
    WriteUnanswered, // the bridge makes the change and sends no answer
};
struct Property {
    std::string_view interface;
    std::string_view name;
    std::string_view type; // its value's D-Bus signature
    Access access = Access::Read;
};

// The property of that name of the interface that the bridge serves; none
// for any other name, or a property it does not answer.
const Property* FindProperty(std::string_view interface, std::string_view name);

// The interfaces an object lists, as far as the bridge serves them.
struct Lists {
    bool application = false; // the application's own root
    bool text = false;
    bool editableText = false;
    bool value = false;
    bool table = false;
};
// Whether an object that lists `lists` has this interface: every object has
// Accessible, every one but the application's root Component and Action.
bool Listed(std::string_view interface, const Lists& lists);

// Whether questions of this interface are the bridge's to serve (AT-SPI's
// and the properties' interfaces): a member of one that Find does not know
// is refused; any other interface is left to the bridge.
bool Served(std::string_view interface);

// The arguments of a question that are places in the object's text, kept
// to the text before the bridge answers it: the first of the two of a range
// (start, end), an offset, and the length of the text given in the argument
// before it, kept to that text. The bridge answers the box of a range by
// asking each of its offsets, puts text in at an offset past the end by
// filling the text with blanks up to it, and walks the length given to put
// text in: at the largest of either, the window never answers again.
struct Places {
    int range = -1;
    int offset = -1;
    int length = -1;
};
Places PlacesOf(std::string_view interface, std::string_view member);

// The longest range whose box (GetRangeExtents) is measured: the bridge
// measures a range character by character, each costing as much as the text
// before it, so a longer range is refused rather than the window frozen.
constexpr int kLongestMeasuredRange = 1000;

// The piece of a text asked for at an offset (GetTextAtOffset) by a kind
// of boundary: the toolkit's own search for the word or sentence there
// walks for ever from the end of a text and from -1. Such a question is
// asked at the last character instead, where the same piece ends; before
// the start or past the end, or in no text, it is answered with no piece,
// (start, end) as given here.
struct Piece {
    bool ask = true;
    int offset = 0;
    int start = -1;
    int end = -1;
    friend bool operator==(const Piece&, const Piece&) = default;
};
Piece PieceAt(int offset, unsigned boundary, int length);

// What an object holds, as far as its indexes go; a table's rows and
// columns are 0 for an object that is no table.
struct Holds {
    int children = 0;
    int rows = 0;
    int columns = 0;
};

// Whether every index among `arguments` (the question's first integer
// arguments, in order) names something the object holds.
bool WithinReach(const Question& question, std::span<const int> arguments, const Holds& holds);

// The child a question that names one asks about, once its index is within
// reach; none for a question about no child.
std::optional<int> ChildAsked(const Question& question, std::span<const int> arguments, const Holds& holds);

// The cell a question that names one asks about, as (row, column), once its
// indexes are within reach; none for a question about no cell.
struct Cell {
    int row = 0;
    int column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};
std::optional<Cell> CellAsked(const Question& question, std::span<const int> arguments, const Holds& holds);

} // namespace ReaderQuestions
