#include "reader_text_ranges.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include "toolkit/text_pieces.h"

namespace ReaderTextRanges {

namespace {

// Where the platform's bridge answers a reader, and the connection it
// answers on.
const QString kBridgePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kTextInterface = QStringLiteral("org.a11y.atspi.Text");

// The first of a question's arguments that are a range: (start, end), or
// (selection, start, end) for a selection set anew.
int RangeAt(const QString& member) {
    if (member == QLatin1String("GetRangeExtents") || member == QLatin1String("GetText") ||
        member == QLatin1String("AddSelection"))
        return 0;
    if (member == QLatin1String("SetSelection"))
        return 1;
    return -1;
}

// The text an object's path names; the bridge names each object by its
// accessible id.
QAccessibleTextInterface* TextAt(const QString& path) {
    const QString id = path.section(QLatin1Char('/'), -1);
    bool number = false;
    const QAccessible::Id accessible = id.toUInt(&number);
    if (!number)
        return nullptr;
    QAccessibleInterface* object = QAccessible::accessibleInterface(accessible);
    return object != nullptr && object->isValid() ? object->textInterface() : nullptr;
}

// Waits for the bridge to come up with a reader and stands the guard in
// front of it.
class BridgeWatch final : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        // The bridge comes up right after it says it is active.
        if (active)
            QTimer::singleShot(0, [] { StandGuard(); });
    }

    static void StandGuard() {
        QDBusConnection bus(kBridgeConnection);
        if (!bus.isConnected())
            return;
        QObject* standing = bus.objectRegisteredAt(kBridgePath);
        auto* bridge = qobject_cast<QDBusVirtualObject*>(standing);
        if (bridge == nullptr || qobject_cast<Guard*>(standing) != nullptr)
            return;
        bus.unregisterObject(kBridgePath);
        auto* guard = new Guard(bridge, bridge);
        if (!bus.registerVirtualObject(kBridgePath, guard, QDBusConnection::SubPath)) {
            delete guard;
            bus.registerVirtualObject(kBridgePath, bridge, QDBusConnection::SubPath);
        }
    }
};

} // namespace

Guard::Guard(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

QString Guard::introspect(const QString& path) const {
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
}

bool Guard::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (bridge_ == nullptr)
        return false;
    return bridge_->handleMessage(Kept(message), connection);
}

QDBusMessage Guard::Kept(const QDBusMessage& message) {
    const int at = message.interface() == kTextInterface ? RangeAt(message.member()) : -1;
    QList<QVariant> arguments = message.arguments();
    if (at < 0 || arguments.size() < at + 2)
        return message;
    QAccessibleTextInterface* text = TextAt(message.path());
    if (text == nullptr)
        return message;
    const TextPieces::Span range =
        TextPieces::Range(text->characterCount(), arguments.at(at).toInt(), arguments.at(at + 1).toInt());
    arguments[at] = range.start;
    arguments[at + 1] = range.end;
    QDBusMessage kept = message;
    kept.setArguments(arguments);
    return kept;
}

void GuardTheBridge() {
    static BridgeWatch watch;
    static const bool watching = (QAccessible::installActivationObserver(&watch), true);
    Q_UNUSED(watching);
    if (QAccessible::isActive())
        QTimer::singleShot(0, [] { BridgeWatch::StandGuard(); });
}

} // namespace ReaderTextRanges
