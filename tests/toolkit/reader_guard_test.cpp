// A screen reader's questions reach the platform's bridge only as the
// bridge can answer them: with the arguments their method takes, about
// objects that exist, and with every range kept to the text (the bridge
// answers a range's box by asking each of its offsets, and a range that ends
// at the largest offset never ends); the guard answers the rest itself.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QTest>

#include <climits>
#include <optional>

#include "toolkit/reader_guard.h"

namespace {

// The bridge behind the guard: keeps what it is given.
class Bridge final : public QDBusVirtualObject {
  public:
    // Returns a fixed, non-empty node description, so an empty introspection from the guard shows
    // that the guard did not reach this bridge.
    QString introspect(const QString&) const override { return QStringLiteral("<node/>"); }
    // Records every message in arrival order and reports it handled, so a test sees exactly which
    // questions the guard forwarded, with their member and arguments.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        given.push_back(message);
        return true;
    }
    // Cleared before each case in the range test, so a size of one means the guard forwarded that
    // question exactly once.
    std::vector<QDBusMessage> given;
};

// Builds the object path by which a reader names a widget, from the unique id Qt gives the
// widget's accessible interface; the widget must stay alive for the path to name a living object.
QString PathOf(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(accessible));
}

// Builds the method call a reader would send; it is handed straight to the guard and never sent on
// a bus, so the destination name only fills the field. Arguments keep the types given here: 0u
// arrives as an unsigned and a QString as a string, and the guard's argument checks see them that
// way.
QDBusMessage Question(const QString& path, const QString& interface, const char* member,
                      const QList<QVariant>& arguments) {
    QDBusMessage question =
        QDBusMessage::createMethodCall(QStringLiteral(":1.1"), path, interface, QString::fromUtf8(member));
    question.setArguments(arguments);
    return question;
}

// One clamping case: the reader's arguments, the arguments the bridge must receive, and the
// interface, which is Text unless a row names EditableText.
struct Range {
    const char* rule;
    const char* member;
    QList<QVariant> asked;
    QList<QVariant> given;
    const char* interface = "org.a11y.atspi.Text";
};

// Every row is asked of a five-character field, so each offset is clamped into 0 to 5. For
// example, GetRangeExtents(INT_MIN, INT_MAX, 1) reaches the bridge as (0, 5, 1): the start is
// raised to 0, the end is lowered to the length, and the coordinate kind is left untouched.
TEST(ReaderGuard, EveryRangeReachesTheBridgeKeptToTheText) {
    // A field of the toolkit's own, five characters long.
    QLineEdit field(QStringLiteral("12.50"));
    // Taken once; the field outlives the loop, so every case asks about a living text.
    const QString path = PathOf(&field);
    const char* editable = "org.a11y.atspi.EditableText";
    const QString x = QStringLiteral("x");
    // Traces worth knowing: negative ends such as (-10, -5) become (0, 5), the end taken as the
    // text's end. SetSelection keeps its first argument and clamps only the two offsets. A
    // character asked at INT_MAX is not clamped, while the word at offset 5 moves to 4.
    // InsertText(INT_MAX, "x", INT_MAX) becomes (5, "x", 1), the length cut to the string's one
    // character, and a negative length becomes 0.
    const Range ranges[] = {
        {"the box up to the largest offset", "GetRangeExtents", {0, INT_MAX, 0u}, {0, 5, 0u}},
        {"the box from the smallest offset", "GetRangeExtents", {INT_MIN, INT_MAX, 1u}, {0, 5, 1u}},
        {"the box of negative offsets", "GetRangeExtents", {-10, -5, 0u}, {0, 5, 0u}},
        {"the box past the end", "GetRangeExtents", {INT_MAX - 1, INT_MAX, 0u}, {5, 5, 0u}},
        {"a box inside the text", "GetRangeExtents", {1, 3, 0u}, {1, 3, 0u}},
        {"the text to the largest offset", "GetText", {2, INT_MAX}, {2, 5}},
        {"the text to the end", "GetText", {0, -1}, {0, 5}},
        {"a selection added", "AddSelection", {INT_MIN, INT_MAX}, {0, 5}},
        {"a selection set, its number kept", "SetSelection", {0, -7, INT_MAX}, {0, 0, 5}},
        {"the caret past the end", "SetCaretOffset", {INT_MAX}, {5}},
        {"a character asked about passes", "GetTextAtOffset", {INT_MAX, 0u}, {INT_MAX, 0u}},
        // The toolkit's word search walks for ever from the end.
        {"the word at the end, asked at the last character", "GetTextAtOffset", {5, 1u}, {4, 1u}},
        {"the word before the end passes", "GetTextAtOffset", {4, 2u}, {4, 2u}},
        // The bridge fills the text with blanks up to the offset.
        {"text put in past the end, longer than given",
         "InsertText",
         {INT_MAX, x, INT_MAX},
         {5, x, 1},
         editable},
        {"text put in before the start, shorter than none", "InsertText", {-3, x, -1}, {0, x, 0}, editable},
        {"text put in", "InsertText", {2, QStringLiteral("xyz"), 2}, {2, QStringLiteral("xyz"), 2}, editable},
        {"a paste past the end", "PasteText", {INT_MAX}, {5}, editable},
        {"text taken out to the largest offset", "DeleteText", {1, INT_MAX}, {1, 5}, editable},
        {"text cut from negative offsets", "CutText", {INT_MIN, -1}, {0, 5}, editable},
        {"text copied past the end", "CopyText", {INT_MAX - 1, INT_MAX}, {5, 5}, editable},
    };
    // Declared before the guard, so the guard, which is given a pointer to it, is destroyed first.
    Bridge bridge;
    ReaderGuard::Guard guard(&bridge);
    for (const Range& range : ranges) {
        // Each case must see only what its own question caused.
        bridge.given.clear();
        // The connection is named but never connected; the test needs no reply on a bus, only what
        // reaches the bridge. The guard must report every one of these questions handled.
        EXPECT_TRUE(
            guard.handleMessage(Question(path, QString::fromUtf8(range.interface), range.member, range.asked),
                                QDBusConnection(QStringLiteral("none"))))
            << range.rule;
        // Asserted rather than expected, so front() below is never read from an empty vector.
        ASSERT_EQ(bridge.given.size(), 1u) << range.rule;
        // Clamping changes arguments only; the member reaches the bridge unchanged.
        EXPECT_EQ(bridge.given.front().member(), QString::fromUtf8(range.member)) << range.rule;
        EXPECT_EQ(bridge.given.front().arguments(), range.given) << range.rule;
    }
}

// What is not a range of a living text passes as it came.
TEST(ReaderGuard, OtherRangesPassAsTheyCame) {
    // The same five-character field; here the path, interface and argument count decide that
    // nothing is clamped.
    QLineEdit field(QStringLiteral("12.50"));
    // A range to INT_MAX that would be cut to (0, 5, 0) were it a Text question about the field.
    const QList<QVariant> huge{0, INT_MAX, 0u};
    // Each question fails one condition for clamping: the Text interface, a path naming a text, a
    // living object, or enough arguments.
    const QDBusMessage questions[] = {
        // Another interface's member of the same name.
        Question(PathOf(&field), QStringLiteral("org.a11y.atspi.Component"), "GetRangeExtents", huge),
        // The application, which is no text.
        Question(QStringLiteral("/org/a11y/atspi/accessible/root"), QStringLiteral("org.a11y.atspi.Text"),
                 "GetRangeExtents", huge),
        // An object that is gone.
        Question(QStringLiteral("/org/a11y/atspi/accessible/12345"), QStringLiteral("org.a11y.atspi.Text"),
                 "GetRangeExtents", huge),
        // Too few arguments to be a range.
        Question(PathOf(&field), QStringLiteral("org.a11y.atspi.Text"), "GetText", {INT_MAX}),
    };
    // AsGivenToBridge is static and works on the message alone, so these cases need no bridge; the
    // path is printed to tell failures apart.
    for (const QDBusMessage& question : questions) {
        EXPECT_EQ(ReaderGuard::Guard::AsGivenToBridge(question).arguments(), question.arguments())
            << question.path().toStdString();
    }
    // With its bridge gone, the guard answers nothing.
    auto* gone = new Bridge;
    ReaderGuard::Guard guard(gone);
    delete gone;
    // False reports the question unhandled; questions[0] is a Component question that would
    // otherwise pass as it came.
    EXPECT_FALSE(guard.handleMessage(questions[0], QDBusConnection(QStringLiteral("none"))));
    // Empty, not the bridge's fixed node text.
    EXPECT_TRUE(guard.introspect(QStringLiteral("/")).isEmpty());
}

// What the guard answers itself: an error, or the bridge's answer for
// nothing; a question it passes on to the bridge has none.
struct Answered {
    const char* rule;
    QString path;
    const char* interface;
    const char* member;
    QList<QVariant> asked;
    // Set when the guard must answer with this D-Bus error; the error name is compared and the
    // error message must be non-empty.
    std::optional<QDBusError::ErrorType> error;
    // Set when the guard must reply with exactly these arguments; when both fields are empty, the
    // question is left to the bridge.
    std::optional<QList<QVariant>> reply;
};

// Each row goes to OwnAnswer with a connection that is never connected. The null object reference
// built below is what the guard replies with for a child or row header that does not exist.
TEST(ReaderGuard, QuestionsTheBridgeCannotAnswerAreAnsweredByTheGuard) {
    // A frame whose only child holds one label; an empty table and one of
    // two rows and columns; a field.
    QWidget frame;
    // The filler holds exactly one child, the label, so child index 0 passes while 2 and INT_MIN
    // are answered with the null reference.
    auto* filler = new QWidget(&frame);
    auto* label = new QLabel(QStringLiteral("12.50"), filler);
    // No rows and two columns: cell (0, 0) does not exist, so both extent questions are answered
    // with 0.
    auto* empty = new QTableWidget(0, 2, &frame);
    // Two rows and two columns, so only indexes 0 and 1 are valid: row 2, column 2, row header 9
    // and column -1 are answered by the guard. Cell index 4 is past the four cells 0 to 3 and gets
    // the all-empty extents reply.
    auto* table = new QTableWidget(2, 2, &frame);
    auto* field = new QLineEdit(QStringLiteral("12.50"), &frame);
    // 5000 characters: the box of 0 to INT_MAX, clamped to 0 to 5000, is refused with
    // LimitsExceeded, while 4000 to 5000, a thousand offsets, still passes to the bridge.
    auto* longField = new QLineEdit(QString(5000, QLatin1Char('x')), &frame);
    longField->setMaxLength(5000);
    // The label is needed only as the filler's child.
    Q_UNUSED(label);
    // The path the null reference names; it is not the path of any widget in this test.
    const QString noObject = QStringLiteral("/org/a11y/atspi/null");
    // Not connected: the null reference names no connection.
    const QDBusConnection connection(QStringLiteral("none"));
    // An object reference with an empty bus name and the null path, the reply expected for a child
    // or header that does not exist.
    const QVariant null =
        QVariant::fromValue(ReaderGuard::ObjectReference{QString(), QDBusObjectPath(noObject)});
    const QList<QVariant> none{};
    using E = QDBusError::ErrorType;
    // Neither an error nor a reply: OwnAnswer must return nothing, leaving the question to the
    // bridge.
    const std::optional<QList<QVariant>> passed{};
    // Rows to note: text questions with missing, extra or wrongly typed arguments are refused with
    // InvalidArgs before the bridge sees them. A word at -1 or a sentence past the end gets an
    // empty text from -1 to -1. GetBoundedRanges gets an empty list from the guard. GetAll is
    // NotSupported while Get passes. An unknown member or interface is UnknownMethod. A gone
    // object, Introspect and a question with no interface pass untouched.
    const Answered answered[] = {
        {"the only child", PathOf(filler), "org.a11y.atspi.Accessible", "GetChildAtIndex", {0}, {}, passed},
        {"a child past the last",
         PathOf(filler),
         "org.a11y.atspi.Accessible",
         "GetChildAtIndex",
         {2},
         {},
         QList<QVariant>{null}},
        {"a child before the first",
         PathOf(filler),
         "org.a11y.atspi.Accessible",
         "GetChildAtIndex",
         {INT_MIN},
         {},
         QList<QVariant>{null}},
        {"a child not named", PathOf(filler), "org.a11y.atspi.Accessible", "GetChildAtIndex", none,
         E::InvalidArgs, passed},
        {"a cell's rows in an empty table",
         PathOf(empty),
         "org.a11y.atspi.Table",
         "GetRowExtentAt",
         {0, 0},
         {},
         QList<QVariant>{0}},
        {"a cell's columns in an empty table",
         PathOf(empty),
         "org.a11y.atspi.Table",
         "GetColumnExtentAt",
         {0, 0},
         {},
         QList<QVariant>{0}},
        {"a cell's rows in the table",
         PathOf(table),
         "org.a11y.atspi.Table",
         "GetRowExtentAt",
         {1, 1},
         {},
         passed},
        {"a cell past the last row",
         PathOf(table),
         "org.a11y.atspi.Table",
         "IsSelected",
         {2, 0},
         {},
         QList<QVariant>{false}},
        {"the index of a cell past the last column",
         PathOf(table),
         "org.a11y.atspi.Table",
         "GetIndexAt",
         {0, 2},
         {},
         QList<QVariant>{-1}},
        {"the header of a row past the last",
         PathOf(table),
         "org.a11y.atspi.Table",
         "GetRowHeader",
         {9},
         {},
         QList<QVariant>{null}},
        {"the description of a negative column",
         PathOf(table),
         "org.a11y.atspi.Table",
         "GetColumnDescription",
         {-1},
         {},
         QList<QVariant>{QString()}},
        {"a cell past the last row by row",
         PathOf(table),
         "org.a11y.atspi.Table",
         "GetRowColumnExtentsAtIndex",
         {4},
         {},
         QList<QVariant>{false, -1, -1, 0, 0, false}},
        {"a table's question of a field",
         PathOf(field),
         "org.a11y.atspi.Table",
         "GetRowExtentAt",
         {0, 0},
         {},
         passed},
        {"a range of a text, its end not given",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetText",
         {0},
         E::InvalidArgs,
         passed},
        {"a range's box, its end and kind of place not given",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetRangeExtents",
         {0},
         E::InvalidArgs,
         passed},
        {"a run of attributes, the kind of run not given",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetAttributeRun",
         {0},
         E::InvalidArgs,
         passed},
        {"an offset given as a text",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetCharacterExtents",
         {QStringLiteral("0"), 0u},
         E::InvalidArgs,
         passed},
        {"one argument too many",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetText",
         {0, 1, 2},
         E::InvalidArgs,
         passed},
        {"a range of a text", PathOf(field), "org.a11y.atspi.Text", "GetText", {0, 1}, {}, passed},
        {"the word before the start",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetTextAtOffset",
         {-1, 1u},
         {},
         QList<QVariant>{QString(), -1, -1}},
        {"the sentence past the end",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetTextAtOffset",
         {6, 4u},
         {},
         QList<QVariant>{QString(), -1, -1}},
        {"the ranges within a box",
         PathOf(field),
         "org.a11y.atspi.Text",
         "GetBoundedRanges",
         {0, 0, 100, 100, 0u, 0u, 0u},
         {},
         QList<QVariant>{QVariant::fromValue(QList<ReaderGuard::TextRange>{})}},
        {"every property at once",
         PathOf(field),
         "org.freedesktop.DBus.Properties",
         "GetAll",
         {QStringLiteral("org.a11y.atspi.Accessible")},
         E::NotSupported,
         passed},
        {"a property",
         PathOf(field),
         "org.freedesktop.DBus.Properties",
         "Get",
         {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")},
         {},
         passed},
        {"the box of a long text",
         PathOf(longField),
         "org.a11y.atspi.Text",
         "GetRangeExtents",
         {0, INT_MAX, 0u},
         E::LimitsExceeded,
         passed},
        {"the box of the longest range measured",
         PathOf(longField),
         "org.a11y.atspi.Text",
         "GetRangeExtents",
         {4000, 5000, 0u},
         {},
         passed},
        {"a member no interface has", PathOf(field), "org.a11y.atspi.Accessible", "GetEverything", none,
         E::UnknownMethod, passed},
        {"an interface no object has",
         PathOf(field),
         "org.a11y.atspi.Everything",
         "GetText",
         {0, 1},
         E::UnknownMethod,
         passed},
        {"a child of an object that is gone",
         QStringLiteral("/org/a11y/atspi/accessible/12345"),
         "org.a11y.atspi.Accessible",
         "GetChildAtIndex",
         {5},
         {},
         passed},
        {"another interface's question",
         PathOf(field),
         "org.freedesktop.DBus.Introspectable",
         "Introspect",
         none,
         {},
         passed},
        {"a question that names no interface", PathOf(field), "", "Introspect", none, {}, passed},
    };
    for (const Answered& question : answered) {
        // OwnAnswer is static; an empty optional means the guard has no answer of its own.
        const std::optional<QDBusMessage> answer = ReaderGuard::Guard::OwnAnswer(
            Question(question.path, QString::fromUtf8(question.interface), question.member, question.asked),
            connection);
        // Neither is expected, so the question must reach the bridge and any answer here fails the
        // row.
        if (!question.error && !question.reply) {
            EXPECT_FALSE(answer.has_value()) << question.rule;
            continue;
        }
        // Asserted so the dereferences below never touch an empty optional.
        ASSERT_TRUE(answer.has_value()) << question.rule;
        if (question.error) {
            EXPECT_EQ(answer->type(), QDBusMessage::ErrorMessage) << question.rule;
            EXPECT_EQ(answer->errorName(), QDBusError::errorString(*question.error)) << question.rule;
            // The error must carry a message, not only its kind.
            EXPECT_FALSE(answer->errorMessage().isEmpty()) << question.rule;
        } else {
            EXPECT_EQ(answer->type(), QDBusMessage::ReplyMessage) << question.rule;
            // The reply must match the expected arguments exactly, element by element.
            EXPECT_EQ(answer->arguments(), *question.reply) << question.rule;
        }
    }
}

// A property question reaches the bridge only for a property the object's
// interface has: the bridge answers Get(interface, X) by its method "GetX",
// reading arguments that were never sent.
TEST(ReaderGuard, PropertiesAreAnsweredOnlyByTheirOwnNames) {
    QWidget frame;
    auto* field = new QLineEdit(QStringLiteral("12.50"), &frame);
    // The slider is the object asked the Value interface's CurrentValue, both read and set.
    auto* slider = new QSlider(&frame);
    auto* table = new QTableWidget(2, 2, &frame);
    // The label lists neither Table nor EditableText, so questions on those interfaces get
    // UnknownInterface.
    auto* label = new QLabel(QStringLiteral("12.50"), &frame);
    // The application's root, asked the Application interface; a widget asked for Application's Id
    // gets UnknownInterface instead.
    const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
    const QDBusConnection connection(QStringLiteral("none"));
    const auto text = [](const char* name) { return QString::fromUtf8(name); };
    // Wraps a value as a D-Bus variant, the type Set takes as its third argument.
    const auto value = [](const QVariant& held) { return QVariant::fromValue(QDBusVariant(held)); };
    using E = QDBusError::ErrorType;
    const std::optional<QDBusError::ErrorType> passed{};
    struct Asked {
        const char* rule;
        QString path;
        const char* member;
        QList<QVariant> asked;
        std::optional<QDBusError::ErrorType> error;
    };
    // Traces: Text's BoundedRanges and RangeExtents are method names without Get, which the bridge
    // would turn into calls of GetBoundedRanges and GetRangeExtents with no arguments, so they are
    // UnknownProperty; an empty name and a 300-character name are refused the same way. Setting
    // CurrentValue from a string is InvalidArgs, and CaretOffset may be read but not set.
    const Asked asked[] = {
        {"a name", PathOf(field), "Get", {text("org.a11y.atspi.Accessible"), text("Name")}, passed},
        {"a text's length",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Text"), text("CharacterCount")},
         passed},
        {"a table's rows", PathOf(table), "Get", {text("org.a11y.atspi.Table"), text("NRows")}, passed},
        {"a value", PathOf(slider), "Get", {text("org.a11y.atspi.Value"), text("CurrentValue")}, passed},
        {"the toolkit", root, "Get", {text("org.a11y.atspi.Application"), text("ToolkitName")}, passed},
        {"a method's name",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Text"), text("BoundedRanges")},
         E::UnknownProperty},
        {"a table method's name",
         PathOf(table),
         "Get",
         {text("org.a11y.atspi.Table"), text("RowColumnExtentsAtIndex")},
         E::UnknownProperty},
        {"a range's box by name",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Text"), text("RangeExtents")},
         E::UnknownProperty},
        {"another interface's property",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Text"), text("Name")},
         E::UnknownProperty},
        {"a property the bridge leaves unanswered",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Accessible"), text("Locale")},
         E::UnknownProperty},
        {"no name", PathOf(field), "Get", {text("org.a11y.atspi.Accessible"), QString()}, E::UnknownProperty},
        {"a name longer than any",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Accessible"), QString(300, 'N')},
         E::UnknownProperty},
        {"an interface the object does not list",
         PathOf(label),
         "Get",
         {text("org.a11y.atspi.Table"), text("NRows")},
         E::UnknownInterface},
        {"the application's own of a widget",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Application"), text("Id")},
         E::UnknownInterface},
        {"an interface of none",
         PathOf(field),
         "Get",
         {text("org.a11y.atspi.Everything"), text("Name")},
         E::UnknownInterface},
        {"all of an interface not listed",
         PathOf(label),
         "GetAll",
         {text("org.a11y.atspi.Text")},
         E::UnknownInterface},
        {"the registry's id",
         root,
         "Set",
         {text("org.a11y.atspi.Application"), text("Id"), value(7)},
         passed},
        {"a value set",
         PathOf(slider),
         "Set",
         {text("org.a11y.atspi.Value"), text("CurrentValue"), value(5.0)},
         passed},
        {"a value of another type",
         PathOf(slider),
         "Set",
         {text("org.a11y.atspi.Value"), text("CurrentValue"), value(text("5"))},
         E::InvalidArgs},
        {"a property read only",
         PathOf(field),
         "Set",
         {text("org.a11y.atspi.Text"), text("CaretOffset"), value(1)},
         E::PropertyReadOnly},
        {"text set where none is editable",
         PathOf(label),
         "Set",
         {text("org.a11y.atspi.EditableText"), text("TextContents"), value(text("x"))},
         E::UnknownInterface},
        {"text set by a method's name",
         PathOf(field),
         "Set",
         {text("org.a11y.atspi.EditableText"), text("TextContents"), value(text("x"))},
         E::UnknownProperty},
    };
    // Every question goes to the Properties interface; only its member and arguments vary.
    for (const Asked& question : asked) {
        const std::optional<QDBusMessage> answer = ReaderGuard::Guard::OwnAnswer(
            Question(question.path, QStringLiteral("org.freedesktop.DBus.Properties"), question.member,
                     question.asked),
            connection);
        // No error is expected, so the question must reach the bridge.
        if (!question.error) {
            EXPECT_FALSE(answer.has_value()) << question.rule;
            continue;
        }
        ASSERT_TRUE(answer.has_value()) << question.rule;
        // Only the error's name is checked here.
        EXPECT_EQ(answer->errorName(), QDBusError::errorString(*question.error)) << question.rule;
    }
}

// A value set by the Value's own method reaches the bridge as it sets the
// property, the only way it reads one.
TEST(ReaderGuard, AValueSetReachesTheBridgeAsThePropertySet) {
    QSlider slider;
    // SetCurrentValue(2.5) must reach the bridge as a three-argument property Set whose second
    // argument is CurrentValue and whose third is 2.5 wrapped as a variant.
    const QDBusMessage given = ReaderGuard::Guard::AsGivenToBridge(
        Question(PathOf(&slider), QStringLiteral("org.a11y.atspi.Value"), "SetCurrentValue", {2.5}));
    // Asserted so at(1) and at(2) below stay in range.
    ASSERT_EQ(given.arguments().size(), 3);
    EXPECT_EQ(given.arguments().at(1).toString(), QStringLiteral("CurrentValue"));
    EXPECT_EQ(given.arguments().at(2).value<QDBusVariant>().variant().toDouble(), 2.5);
}

// A function-local static, so the capture-free lambda below, which must convert to a plain
// QtMessageHandler function pointer, can still reach it.
QStringList& Logged() {
    static QStringList logged;
    return logged;
}

// A reader listens, but the bridge is not where the guard looks for it (this
// platform has none): the log says that the questions go unchecked, once
// however often a reader comes.
TEST(ReaderGuard, ABridgeNotFoundIsToldOnce) {
    // Every log line is collected; the previous handler is kept so it can be put back at the end.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { Logged() << text; });
    // Counts log lines that say the questions go unchecked.
    const auto told = [] {
        return Logged().filter(QStringLiteral("questions reach the window unchecked")).size();
    };
    // Guarding starts with no reader active; processing events runs anything queued, and nothing
    // may be logged yet.
    ReaderGuard::GuardTheBridge();
    QCoreApplication::processEvents();
    EXPECT_EQ(told(), 0) << "no reader, nothing to guard";
    // Turning accessibility on stands for a reader arriving; qWaitFor keeps processing events
    // until the line is logged once or its timeout passes.
    QAccessible::setActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told() == 1; }));
    QAccessible::setActive(false);
    // Two more arrivals, each given a turn of the event loop, must add no further line.
    for (int comes = 0; comes < 2; ++comes) {
        QAccessible::setActive(true);
        QCoreApplication::processEvents();
        QAccessible::setActive(false);
    }
    // The handler is put back before the final count, so later logs do not land in the static
    // list.
    qInstallMessageHandler(before);
    EXPECT_EQ(told(), 1);
}

} // namespace
