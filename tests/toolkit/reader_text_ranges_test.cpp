// A screen reader's questions about ranges of a text reach the platform's
// bridge kept to the text: the bridge answers a range's box by asking each
// of its offsets, and a range that ends at the largest offset never ends.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>

#include <climits>

#include "toolkit/reader_text_ranges.h"

namespace {

// The bridge behind the guard: keeps what it is given.
class Bridge final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return QStringLiteral("<node/>"); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        given.push_back(message);
        return true;
    }
    std::vector<QDBusMessage> given;
};

QString PathOf(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(accessible));
}

QDBusMessage Question(const QString& path, const QString& interface, const char* member,
                      const QList<QVariant>& arguments) {
    QDBusMessage question =
        QDBusMessage::createMethodCall(QStringLiteral(":1.1"), path, interface, QString::fromUtf8(member));
    question.setArguments(arguments);
    return question;
}

struct Range {
    const char* rule;
    const char* member;
    QList<QVariant> asked;
    QList<QVariant> given;
};

TEST(ReaderTextRanges, EveryRangeReachesTheBridgeKeptToTheText) {
    // A field of the toolkit's own, five characters long.
    QLineEdit field(QStringLiteral("12.50"));
    const QString path = PathOf(&field);
    const QString text = QStringLiteral("org.a11y.atspi.Text");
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
        {"an offset alone passes", "GetTextAtOffset", {INT_MAX, 1u}, {INT_MAX, 1u}},
    };
    Bridge bridge;
    ReaderTextRanges::Guard guard(&bridge);
    for (const Range& range : ranges) {
        bridge.given.clear();
        EXPECT_TRUE(guard.handleMessage(Question(path, text, range.member, range.asked),
                                        QDBusConnection(QStringLiteral("none"))))
            << range.rule;
        ASSERT_EQ(bridge.given.size(), 1u) << range.rule;
        EXPECT_EQ(bridge.given.front().member(), QString::fromUtf8(range.member)) << range.rule;
        EXPECT_EQ(bridge.given.front().arguments(), range.given) << range.rule;
    }
}

// What is not a range of a living text passes as it came.
TEST(ReaderTextRanges, OtherQuestionsPassAsTheyCame) {
    QLineEdit field(QStringLiteral("12.50"));
    const QList<QVariant> huge{0, INT_MAX, 0u};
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
    for (const QDBusMessage& question : questions) {
        EXPECT_EQ(ReaderTextRanges::Guard::Kept(question).arguments(), question.arguments())
            << question.path().toStdString();
    }
    // With its bridge gone, the guard answers nothing.
    auto* gone = new Bridge;
    ReaderTextRanges::Guard guard(gone);
    delete gone;
    EXPECT_FALSE(guard.handleMessage(questions[0], QDBusConnection(QStringLiteral("none"))));
    EXPECT_TRUE(guard.introspect(QStringLiteral("/")).isEmpty());
}

} // namespace
