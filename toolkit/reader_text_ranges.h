// A screen reader's questions about a range of a text, kept to the text
// before the platform's bridge answers them. The bridge answers the box of a
// range by asking every offset of it in turn, up to and including its end:
// a range that ends at the largest offset never ends, and the window with
// it; one of ten million characters takes a second. Every text this program
// shows (the entry, the display, the pop-ups and key fields, and the
// toolkit's own fields) is asked through the bridge, so the guard stands
// between the bridge and every reader.
#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

class QDBusMessage;

namespace ReaderTextRanges {

// Passes each question on to the bridge, with the ends of every range
// (the box of a range, its text, a selection made) kept to the text asked
// about (TextPieces::Range). A question about anything but a text, or about
// an object that is gone, passes as it came.
class Guard final : public QDBusVirtualObject {
    Q_OBJECT
  public:
    explicit Guard(QDBusVirtualObject* bridge, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The question as the bridge is given it.
    static QDBusMessage Kept(const QDBusMessage& message);

  private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Puts a Guard in front of the bridge whenever a screen reader turns the
// bridge on, now and later; nothing without a bridge. Called once, when the
// application starts.
void GuardTheBridge();

} // namespace ReaderTextRanges
