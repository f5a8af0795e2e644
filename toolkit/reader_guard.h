// A guard in front of the platform's accessibility bridge, which answers a
// screen reader's questions about the window: no question reaches the
// bridge that it would answer by ending the window or by never answering.
// The bridge reads arguments a question lacks and objects that do not exist
// (a child, a row, a column or a cell past the end) as if they were there,
// ends the window on any question for all of an interface's properties,
// answers a property by the method named after it (any name, a method's
// too, which then reads arguments never sent), leaves the registry's Set of
// the application's id unanswered,
// sends no answer for the ranges of a text within a box, and answers the
// box of a range by asking every offset of it in turn, up to and including
// its end: a range that ends at the largest offset never ends. Every window
// of this program is asked through the bridge, so the guard stands between
// the bridge and every reader.
#pragma once

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>

#include <optional>

class QDBusArgument;
class QDBusMessage;

namespace ReaderGuard {

// A reference to an object of the bridge, (so): its connection's name and
// its path; the null reference names none.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
    friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

// A range of a text with an attribute, (iisv).
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant value;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference);
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference);
QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range);
const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range);

// Answers itself, or passes on to the bridge, each question by the rules of
// ReaderQuestions: a question whose arguments differ from its method's gets
// an error; one whose index names nothing that exists gets the bridge's
// answer for nothing; one the bridge cannot answer gets its answer; and the
// ends of every range (the box of a range, its text, a selection made) are
// kept to the text asked about (TextPieces::Range), a range too long to
// measure refused; a property is asked and set only by its own name, of an
// interface the object lists, with a value of its type. A question about an
// object that is gone passes as it came.
class Guard final : public QDBusVirtualObject {
    Q_OBJECT
  public:
    explicit Guard(QDBusVirtualObject* bridge, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The guard's own answer to a question, sent on `connection`; none for
    // a question the bridge answers.
    static std::optional<QDBusMessage> OwnAnswer(const QDBusMessage& message,
                                                 const QDBusConnection& connection);
    // The question as the bridge is given it.
    static QDBusMessage AsGivenToBridge(const QDBusMessage& message);

  private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Puts a Guard in front of the bridge whenever a screen reader turns the
// bridge on, now and later; nothing without a bridge. Where the toolkit
// says a reader listens but its bridge is not where the guard looks for it,
// says so once in the log. Called once, when the application starts.
void GuardTheBridge();

} // namespace ReaderGuard

Q_DECLARE_METATYPE(ReaderGuard::ObjectReference)
Q_DECLARE_METATYPE(ReaderGuard::TextRange)
