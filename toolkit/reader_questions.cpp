/*
 * Holds the bridge's questions and properties as static tables, searched linearly by interface and
 * name, and derives from them what the guard checks before a question passes. Find and
 * FindProperty return pointers into those tables, which live for the whole program, and PlacesOf
 * tells which arguments are text places. WithinReach checks index arguments against an object's
 * counts through Bound, and ChildAsked and CellAsked turn indexes within reach into a child or a
 * (row, column) pair.
 */
#include "reader_questions.h"

#include <algorithm>
#include <array>

namespace ReaderQuestions {

namespace {

constexpr std::string_view kAccessible = "org.a11y.atspi.Accessible";
constexpr std::string_view kApplication = "org.a11y.atspi.Application";
constexpr std::string_view kComponent = "org.a11y.atspi.Component";
constexpr std::string_view kAction = "org.a11y.atspi.Action";
constexpr std::string_view kText = "org.a11y.atspi.Text";
constexpr std::string_view kEditableText = "org.a11y.atspi.EditableText";
constexpr std::string_view kValue = "org.a11y.atspi.Value";
constexpr std::string_view kTable = "org.a11y.atspi.Table";
constexpr std::string_view kProperties = "org.freedesktop.DBus.Properties";
// Prefix shared by the AT-SPI interfaces, so Served matches any of them, including ones no table
// entry names.
constexpr std::string_view kAtspi = "org.a11y.atspi.";

// Every question the bridge serves.
const auto& Questions() {
    using enum Index;
    using enum Nothing;
    // clang-format off
    static constexpr std::array kQuestions{
        Question{kAccessible, "GetChildAtIndex", "i", Child, None, NullObject},
        Question{kAccessible, "GetChildren", ""},
        Question{kAccessible, "GetIndexInParent", ""},
        Question{kAccessible, "GetRelationSet", ""},
        Question{kAccessible, "GetRole", ""},
        Question{kAccessible, "GetRoleName", ""},
        Question{kAccessible, "GetLocalizedRoleName", ""},
        Question{kAccessible, "GetState", ""},
        Question{kAccessible, "GetAttributes", ""},
        Question{kAccessible, "GetApplication", ""},
        Question{kAccessible, "GetInterfaces", ""},

        Question{kApplication, "GetLocale", "u"},
        Question{kApplication, "GetApplicationBusAddress", ""},

        Question{kComponent, "Contains", "iiu"},
        Question{kComponent, "GetAccessibleAtPoint", "iiu"},
        Question{kComponent, "GetExtents", "u"},
        Question{kComponent, "GetPosition", "u"},
        Question{kComponent, "GetSize", ""},
        Question{kComponent, "GetLayer", ""},
        Question{kComponent, "GetMDIZOrder", ""},
        Question{kComponent, "GrabFocus", ""},
        Question{kComponent, "GetAlpha", ""},
        Question{kComponent, "SetExtents", "iiiiu"},
        Question{kComponent, "SetPosition", "iiu"},
        Question{kComponent, "SetSize", "ii"},

        Question{kAction, "GetDescription", "i"},
        Question{kAction, "GetName", "i"},
        Question{kAction, "GetKeyBinding", "i"},
        Question{kAction, "GetActions", ""},
        Question{kAction, "DoAction", "i"},

        Question{kText, "GetText", "ii"},
        Question{kText, "SetCaretOffset", "i"},
        Question{kText, "GetTextBeforeOffset", "iu"},
        Question{kText, "GetTextAtOffset", "iu"},
        Question{kText, "GetTextAfterOffset", "iu"},
        Question{kText, "GetCharacterAtOffset", "i"},
        Question{kText, "GetAttributeValue", "is"},
        Question{kText, "GetAttributes", "i"},
        Question{kText, "GetDefaultAttributes", ""},
        Question{kText, "GetCharacterExtents", "iu"},
        Question{kText, "GetOffsetAtPoint", "iiu"},
        Question{kText, "GetNSelections", ""},
        Question{kText, "GetSelection", "i"},
        Question{kText, "AddSelection", "ii"},
        Question{kText, "RemoveSelection", "i"},
        Question{kText, "SetSelection", "iii"},
        Question{kText, "GetRangeExtents", "iiu"},
        Question{kText, "GetBoundedRanges", "iiiiuuu", None, None, NullObject, Own::EmptyRanges},
        Question{kText, "GetAttributeRun", "ib"},
        Question{kText, "GetDefaultAttributeSet", ""},

        Question{kEditableText, "SetTextContents", "s"},
        Question{kEditableText, "InsertText", "isi"},
        Question{kEditableText, "CopyText", "ii"},
        Question{kEditableText, "CutText", "ii"},
        Question{kEditableText, "DeleteText", "ii"},
        Question{kEditableText, "PasteText", "i"},

        Question{kValue, "SetCurrentValue", "d"},

        Question{kTable, "GetAccessibleAt", "ii", Row, Column, NullObject},
        Question{kTable, "GetIndexAt", "ii", Row, Column, MinusOne},
        // By the index of a child, which may also be a header.
        Question{kTable, "GetRowAtIndex", "i", Child, None, MinusOne},
        Question{kTable, "GetColumnAtIndex", "i", Child, None, MinusOne},
        Question{kTable, "GetRowDescription", "i", Row, None, EmptyText},
        Question{kTable, "GetColumnDescription", "i", Column, None, EmptyText},
        Question{kTable, "GetRowExtentAt", "ii", Row, Column, Zero},
        Question{kTable, "GetColumnExtentAt", "ii", Row, Column, Zero},
        Question{kTable, "GetRowHeader", "i", Row, None, NullObject},
        Question{kTable, "GetColumnHeader", "i", Column, None, NullObject},
        Question{kTable, "GetSelectedRows", ""},
        Question{kTable, "GetSelectedColumns", ""},
        Question{kTable, "IsRowSelected", "i", Row, None, False},
        Question{kTable, "IsColumnSelected", "i", Column, None, False},
        Question{kTable, "IsSelected", "ii", Row, Column, False},
        Question{kTable, "AddRowSelection", "i", Row, None, False},
        Question{kTable, "AddColumnSelection", "i", Column, None, False},
        Question{kTable, "RemoveRowSelection", "i", Row, None, False},
        Question{kTable, "RemoveColumnSelection", "i", Column, None, False},
        // By the cell's place row by row, where GetRowAtIndex and
        // GetColumnAtIndex take the index of a child.
        Question{kTable, "GetRowColumnExtentsAtIndex", "i", Cell, None, NoCell},

        Question{kProperties, "Get", "ss"},
        Question{kProperties, "Set", "ssv"},
        Question{kProperties, "GetAll", "s", None, None, NullObject, Own::PropertyEach},
    };
    // clang-format on
    return kQuestions;
}

// Every property the bridge serves: those each interface defines, less
// those the bridge leaves unanswered (an Accessible's Locale and
// AccessibleId, an Application's AtspiVersion, a Value's Text).
const auto& Properties() {
    using enum Access;
    // clang-format off
    static constexpr std::array kServedProperties{
        Property{kAccessible, "Name", "s"},
        Property{kAccessible, "Description", "s"},
        Property{kAccessible, "Parent", "(so)"},
        Property{kAccessible, "ChildCount", "i"},

        Property{kApplication, "ToolkitName", "s"},
        Property{kApplication, "Version", "s"},
        // Set by the registry, which gets no answer from the bridge.
        Property{kApplication, "Id", "i", WriteUnanswered},

        Property{kAction, "NActions", "i"},

        Property{kText, "CharacterCount", "i"},
        Property{kText, "CaretOffset", "i"},

        Property{kValue, "MinimumValue", "d"},
        Property{kValue, "MaximumValue", "d"},
        Property{kValue, "MinimumIncrement", "d"},
        Property{kValue, "CurrentValue", "d", Write},

        Property{kTable, "NRows", "i"},
        Property{kTable, "NColumns", "i"},
        Property{kTable, "Caption", "(so)"},
        Property{kTable, "Summary", "(so)"},
        Property{kTable, "NSelectedRows", "i"},
        Property{kTable, "NSelectedColumns", "i"},
    };
    // clang-format on
    return kServedProperties;
}

// Maps a method to the argument positions of its text places, with -1 for none; in kTextPlaces
// below, InsertText (offset, text, length) gives offset 0, length 2 and no range.
struct TextPlaces {
    std::string_view interface;
    std::string_view member;
    Places places;
};

// clang-format off
constexpr std::array kTextPlaces{
    TextPlaces{kText, "GetText", {0, -1, -1}},
    TextPlaces{kText, "GetRangeExtents", {0, -1, -1}},
    TextPlaces{kText, "AddSelection", {0, -1, -1}},
    // (selection, start, end)
    TextPlaces{kText, "SetSelection", {1, -1, -1}},
    TextPlaces{kText, "SetCaretOffset", {-1, 0, -1}},
    TextPlaces{kEditableText, "CopyText", {0, -1, -1}},
    TextPlaces{kEditableText, "CutText", {0, -1, -1}},
    TextPlaces{kEditableText, "DeleteText", {0, -1, -1}},
    // (offset, text, length)
    TextPlaces{kEditableText, "InsertText", {-1, 0, 2}},
    TextPlaces{kEditableText, "PasteText", {-1, 0, -1}},
};
// clang-format on

// The count an index of that kind must stay below.
long long Bound(Index index, const Holds& holds) {
    // An index of kind None has no bound and falls through to 0; Reaches returns true for None
    // before ever asking.
    switch (index) {
    case Index::None:
        break;
    case Index::Child:
        return holds.children;
    case Index::Row:
        return holds.rows;
    case Index::Column:
        return holds.columns;
    case Index::Cell:
        // Counts below zero count as zero, and the product is taken in long long, so 50000 rows by
        // 50000 columns gives 2500000000 instead of overflowing int.
        return static_cast<long long>(std::max(holds.rows, 0)) * std::max(holds.columns, 0);
    }
    return 0;
}

// An index passes only if the question sent it at position `at`, it is not negative and it is
// below its bound; a short argument list fails rather than being read past its end.
bool Reaches(Index index, std::span<const int> arguments, size_t at, const Holds& holds) {
    if (index == Index::None)
        return true;
    return at < arguments.size() && arguments[at] >= 0 && arguments[at] < Bound(index, holds);
}

} // namespace

// A null result means the bridge serves no such member; a found pointer stays valid because the
// table is static.
const Question* Find(std::string_view interface, std::string_view member) {
    const auto& questions = Questions();
    const auto found = std::find_if(questions.begin(), questions.end(), [&](const Question& question) {
        return question.member == member && question.interface == interface;
    });
    return found != questions.end() ? &*found : nullptr;
}

// Searches the served properties only, so an unanswered property, or a method's name asked as a
// property, gives null.
const Property* FindProperty(std::string_view interface, std::string_view name) {
    const auto& properties = Properties();
    const auto found = std::find_if(properties.begin(), properties.end(), [&](const Property& property) {
        return property.name == name && property.interface == interface;
    });
    return found != properties.end() ? &*found : nullptr;
}

// For Application, Component and Action the comparison splits root from widget: on the root,
// Component gives true == false, so false; on a widget, Application gives false == true, also
// false.
bool Listed(std::string_view interface, const Lists& lists) {
    if (interface == kAccessible)
        return true;
    // The application's root is no widget: it has no place nor actions.
    if (interface == kApplication || interface == kComponent || interface == kAction)
        return lists.application == (interface == kApplication);
    if (interface == kText)
        return lists.text;
    if (interface == kEditableText)
        return lists.editableText;
    if (interface == kValue)
        return lists.value;
    if (interface == kTable)
        return lists.table;
    return false;
}

// Every question absent from kTextPlaces gets all -1, so none of its arguments is treated as a
// text place.
Places PlacesOf(std::string_view interface, std::string_view member) {
    const auto found = std::find_if(kTextPlaces.begin(), kTextPlaces.end(), [&](const TextPlaces& places) {
        return places.member == member && places.interface == interface;
    });
    return found != kTextPlaces.end() ? found->places : Places{};
}

Piece PieceAt(int offset, unsigned boundary, int length) {
    // Word start and end, sentence start and end; the character and the
    // line are found without the walk.
    constexpr unsigned kWordStart = 1;
    constexpr unsigned kSentenceEnd = 4;
    // Boundaries other than word and sentence, such as the character, and offsets inside the text
    // are asked unchanged: offset 3 of length 5 gives {true, 3}.
    if (boundary < kWordStart || boundary > kSentenceEnd || (offset >= 0 && offset < length))
        return {true, offset};
    // An offset at the end of a non-empty text is asked one character back: offset 5 of length 5
    // becomes 4.
    if (offset == length && length > 0)
        return {true, length - 1};
    // Offset 0 of an empty or negative length is answered without asking, with the empty piece (0,
    // 0).
    if (offset == 0 && length <= 0)
        return {false, offset, 0, 0};
    // Every other offset, such as -1, or 7 of length 5, keeps start and end at -1: no piece.
    return {false, offset};
}

// The prefix is matched by its start, while the properties interface must match exactly.
bool Served(std::string_view interface) {
    return interface.starts_with(kAtspi) || interface == kProperties;
}

// The first index is read at argument 0 and the second at argument 1: GetAccessibleAt(2, 2) on a 3
// by 3 table passes, while GetAccessibleAt(3, 0) fails, since row 3 is not below 3.
bool WithinReach(const Question& question, std::span<const int> arguments, const Holds& holds) {
    return Reaches(question.first, arguments, 0, holds) && Reaches(question.second, arguments, 1, holds);
}

// GetChildAtIndex(2) gives 2 on an object with 3 children, and none on one with 2.
std::optional<int> ChildAsked(const Question& question, std::span<const int> arguments, const Holds& holds) {
    if (question.first != Index::Child || !WithinReach(question, arguments, holds))
        return std::nullopt;
    return arguments[0];
}

std::optional<Cell> CellAsked(const Question& question, std::span<const int> arguments, const Holds& holds) {
    if (!WithinReach(question, arguments, holds))
        return std::nullopt;
    // A row and column pair is the cell itself: GetAccessibleAt(1, 2) gives (1, 2).
    if (question.first == Index::Row && question.second == Index::Column)
        return Cell{arguments[0], arguments[1]};
    // A place counted row by row is split by the column count, which the reach check has shown to
    // be above zero, since the place is below rows times columns: place 7 with 3 columns gives row
    // 2, column 1.
    if (question.first == Index::Cell)
        return Cell{arguments[0] / holds.columns, arguments[0] % holds.columns};
    // Questions about a row or a column alone, such as GetRowHeader, name no cell.
    return std::nullopt;
}

} // namespace ReaderQuestions
