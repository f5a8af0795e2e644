#include "reader_guard.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/reader_questions.h"
#include "toolkit/text_pieces.h"

namespace ReaderGuard {

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range) {
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range) {
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.value;
    argument.endStructure();
    return argument;
}

namespace {

// Where the platform's bridge answers a reader, and the connection it
// answers on.
const QString kBridgePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kBridgeConnection = QStringLiteral("a11y");
constexpr std::string_view kTextInterface = "org.a11y.atspi.Text";
constexpr std::string_view kTableInterface = "org.a11y.atspi.Table";
constexpr std::string_view kValueInterface = "org.a11y.atspi.Value";
constexpr std::string_view kProperties = "org.freedesktop.DBus.Properties";
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

// A question's interface and member, as the rules name them, without a
// copy on the heap: the bus lets no other names through than ASCII ones of
// at most 255 characters.
class Named {
  public:
    explicit Named(const QDBusMessage& message) : Named(message.interface(), message.member()) {}
    Named(const QString& interface, const QString& member)
        : interface_(Narrow(interface, interfaceName_)), member_(Narrow(member, memberName_)) {}
    Named(const Named&) = delete;
    Named& operator=(const Named&) = delete;

    std::string_view Interface() const { return interface_; }
    std::string_view Member() const { return member_; }

  private:
    using Name = std::array<char, 255>;
    // An empty name for one the bus would not have let through.
    static std::string_view Narrow(const QString& name, Name& narrow) {
        if (name.size() > static_cast<qsizetype>(narrow.size()))
            return {};
        for (qsizetype at = 0; at < name.size(); ++at) {
            const char16_t character = name.at(at).unicode();
            if (character > 0x7f)
                return {};
            narrow[static_cast<size_t>(at)] = static_cast<char>(character);
        }
        return {narrow.data(), static_cast<size_t>(name.size())};
    }

    // Only the first characters, up to each name's length, are written and read.
    Name interfaceName_;
    Name memberName_;
    std::string_view interface_;
    std::string_view member_;
};

// The object a path names: the application at ".../root", every other
// object by its accessible id; none for a path that names no object.
QAccessibleInterface* ObjectAt(const QString& path) {
    if (!path.startsWith(kBridgePath + QLatin1Char('/')))
        return nullptr;
    const QString id = path.mid(kBridgePath.size() + 1);
    if (id == QLatin1String("root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    bool number = false;
    const QAccessible::Id accessible = id.toUInt(&number);
    if (!number)
        return nullptr;
    QAccessibleInterface* object = QAccessible::accessibleInterface(accessible);
    return object != nullptr && object->isValid() ? object : nullptr;
}

QAccessibleTextInterface* TextAt(const QString& path) {
    QAccessibleInterface* object = ObjectAt(path);
    return object != nullptr ? object->textInterface() : nullptr;
}

// The piece of a text a question asks for at an offset, as it is asked of
// the bridge; none for another question or an object with no text.
std::optional<ReaderQuestions::Piece> PieceAsked(const QDBusMessage& message, const Named& named) {
    if (named.Member() != "GetTextAtOffset" || named.Interface() != kTextInterface)
        return std::nullopt;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2 || arguments.at(0).metaType() != QMetaType::fromType<int>() ||
        arguments.at(1).metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    QAccessibleTextInterface* text = TextAt(message.path());
    if (text == nullptr)
        return std::nullopt;
    return ReaderQuestions::PieceAt(arguments.at(0).toInt(), arguments.at(1).toUInt(),
                                    text->characterCount());
}

// The types of a question's arguments, as a D-Bus signature: the one it
// came with, or for a question made here that of its values.
QString Signature(const QDBusMessage& message) {
    if (!message.signature().isEmpty() || message.arguments().isEmpty())
        return message.signature();
    QString signature;
    for (const QVariant& argument : message.arguments()) {
        if (argument.metaType() == QMetaType::fromType<QDBusArgument>())
            signature += argument.value<QDBusArgument>().currentSignature();
        else
            signature += QString::fromLatin1(QDBusMetaType::typeToSignature(argument.metaType()));
    }
    return signature;
}

// The leading integer arguments of a question whose signature is known.
std::vector<int> Integers(const QDBusMessage& message) {
    std::vector<int> integers;
    const QString signature = Signature(message);
    const QList<QVariant> arguments = message.arguments();
    for (qsizetype at = 0;
         at < signature.size() && at < arguments.size() && signature.at(at) == QLatin1Char('i'); ++at)
        integers.push_back(arguments.at(at).toInt());
    return integers;
}

void RegisterAnswerTypes() {
    static const bool registered =
        (qDBusRegisterMetaType<ObjectReference>(), qDBusRegisterMetaType<TextRange>(),
         qDBusRegisterMetaType<QList<TextRange>>(), true);
    Q_UNUSED(registered);
}

// What the object at a path lists among the interfaces the bridge serves.
ReaderQuestions::Lists ListsOf(const QString& path, QAccessibleInterface& object) {
    return {path == kBridgePath + QLatin1String("/root"), object.textInterface() != nullptr,
            object.editableTextInterface() != nullptr, object.valueInterface() != nullptr,
            object.tableInterface() != nullptr};
}

// A question about a property (Get, Set, GetAll), answered here with an
// error when it names an interface the object does not list, a name that is
// no property of that interface, a property that cannot be set or a value
// of another type; none when the bridge answers it.
std::optional<QDBusMessage> PropertyAnswer(const QDBusMessage& message, const Named& named) {
    const QList<QVariant> arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    QAccessibleInterface* object = ObjectAt(message.path());
    // An object that is gone is the bridge's to refuse, as any question of it.
    if (object == nullptr)
        return std::nullopt;
    const QString name = arguments.value(1).toString();
    const Named asked(interface, name);
    if (!ReaderQuestions::Listed(asked.Interface(), ListsOf(message.path(), *object))) {
        return message.createErrorReply(QDBusError::UnknownInterface,
                                        QStringLiteral("This object has no interface \"%1\"").arg(interface));
    }
    if (named.Member() == "GetAll")
        return std::nullopt;
    const ReaderQuestions::Property* property =
        ReaderQuestions::FindProperty(asked.Interface(), asked.Member());
    if (property == nullptr) {
        return message.createErrorReply(
            QDBusError::UnknownProperty,
            QStringLiteral("No property \"%1\" in interface \"%2\"").arg(name, interface));
    }
    if (named.Member() == "Get")
        return std::nullopt;
    if (property->access == ReaderQuestions::Access::Read) {
        return message.createErrorReply(QDBusError::PropertyReadOnly,
                                        QStringLiteral("The property \"%1\" cannot be set").arg(name));
    }
    const QVariant value = arguments.value(2).value<QDBusVariant>().variant();
    const QLatin1StringView type(property->type.data(), static_cast<qsizetype>(property->type.size()));
    if (const QLatin1StringView given(QDBusMetaType::typeToSignature(value.metaType())); given != type) {
        return message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("The property \"%1\" takes a value of type %2, not %3").arg(name, type, given));
    }
    return std::nullopt;
}

// A question for the box of a range longer than the bridge measures, refused.
std::optional<QDBusMessage> RangeTooLong(const QDBusMessage& message) {
    const std::vector<int> integers = Integers(message);
    QAccessibleTextInterface* text = integers.size() >= 2 ? TextAt(message.path()) : nullptr;
    if (text == nullptr)
        return std::nullopt;
    const TextPieces::Span kept = TextPieces::Range(text->characterCount(), integers[0], integers[1]);
    if (kept.end - kept.start <= ReaderQuestions::kLongestMeasuredRange)
        return std::nullopt;
    return message.createErrorReply(
        QDBusError::LimitsExceeded,
        QStringLiteral("The box of a range of more than %1 characters is not measured: "
                       "ask for its parts")
            .arg(ReaderQuestions::kLongestMeasuredRange));
}

// Whether the bridge, having made the change a question asks, sends no
// answer to it.
bool UnansweredByBridge(const QDBusMessage& message, const Named& named) {
    if (named.Interface() != kProperties || named.Member() != "Set")
        return false;
    const QList<QVariant> arguments = message.arguments();
    const Named asked(arguments.value(0).toString(), arguments.value(1).toString());
    const ReaderQuestions::Property* property =
        ReaderQuestions::FindProperty(asked.Interface(), asked.Member());
    return property != nullptr && property->access == ReaderQuestions::Access::WriteUnanswered;
}

// The bridge's answer to a question about nothing of that kind.
QDBusMessage NothingThere(const QDBusMessage& message, const QDBusConnection& connection,
                          ReaderQuestions::Nothing nothing) {
    using enum ReaderQuestions::Nothing;
    switch (nothing) {
    case NullObject:
        RegisterAnswerTypes();
        return message.createReply(
            QVariant::fromValue(ObjectReference{connection.baseService(), QDBusObjectPath(kNullPath)}));
    case MinusOne:
        return message.createReply(-1);
    case Zero:
        return message.createReply(0);
    case EmptyText:
        return message.createReply(QString());
    case False:
        return message.createReply(false);
    case NoCell:
        break;
    }
    return message.createReply(QList<QVariant>{false, -1, -1, 0, 0, false});
}

// The guard's own answer to a question; none for one the bridge answers.
std::optional<QDBusMessage> AnswerTo(const QDBusMessage& message, const Named& named,
                                     const QDBusConnection& connection) {
    // A question that names no interface is left to the bridge too: it
    // answers only questions that name one, and the toolkit then answers
    // introspection and refuses the rest.
    if (named.Interface().empty() || !ReaderQuestions::Served(named.Interface()))
        return std::nullopt;
    const ReaderQuestions::Question* question = ReaderQuestions::Find(named.Interface(), named.Member());
    if (question == nullptr) {
        return message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("No method %1 in interface \"%2\"").arg(message.member(), message.interface()));
    }
    const QLatin1StringView signature(question->signature.data(),
                                      static_cast<qsizetype>(question->signature.size()));
    if (const QString given = Signature(message); given != signature) {
        return message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes arguments (%2), not (%3)").arg(message.member(), signature, given));
    }
    if (named.Interface() == kProperties) {
        if (std::optional<QDBusMessage> answer = PropertyAnswer(message, named))
            return answer;
    }
    if (named.Interface() == kTextInterface && named.Member() == "GetRangeExtents") {
        if (std::optional<QDBusMessage> answer = RangeTooLong(message))
            return answer;
    }
    switch (question->own) {
    case ReaderQuestions::Own::None:
        break;
    case ReaderQuestions::Own::EmptyRanges:
        RegisterAnswerTypes();
        return message.createReply(QVariant::fromValue(QList<TextRange>{}));
    case ReaderQuestions::Own::PropertyEach:
        return message.createErrorReply(QDBusError::NotSupported,
                                        QStringLiteral("Ask for each property of %1 with Get")
                                            .arg(message.arguments().value(0).toString()));
    }
    if (const std::optional<ReaderQuestions::Piece> piece = PieceAsked(message, named); piece && !piece->ask)
        return message.createReply(QList<QVariant>{QString(), piece->start, piece->end});
    if (question->first == ReaderQuestions::Index::None)
        return std::nullopt;
    QAccessibleInterface* object = ObjectAt(message.path());
    if (object == nullptr)
        return std::nullopt;
    QAccessibleTableInterface* table = object->tableInterface();
    // A table's question of an object that is none is the bridge's to refuse.
    if (question->interface == kTableInterface && table == nullptr)
        return std::nullopt;
    const ReaderQuestions::Holds holds{object->childCount(), table != nullptr ? table->rowCount() : 0,
                                       table != nullptr ? table->columnCount() : 0};
    const std::vector<int> integers = Integers(message);
    bool there = ReaderQuestions::WithinReach(*question, integers, holds);
    if (there) {
        // An index within range may still name nothing: a child that is no
        // longer made, a cell the table does not give.
        if (const std::optional<int> child = ReaderQuestions::ChildAsked(*question, integers, holds))
            there = object->child(*child) != nullptr;
        else if (const std::optional<ReaderQuestions::Cell> cell =
                     ReaderQuestions::CellAsked(*question, integers, holds))
            there = table->cellAt(cell->row, cell->column) != nullptr;
    }
    if (there)
        return std::nullopt;
    return NothingThere(message, connection, question->nothing);
}

// The question as the bridge is given it.
QDBusMessage ForBridge(const QDBusMessage& message, const Named& named) {
    // The bridge sets a value as it sets the property, from the arguments
    // of Set(interface, name, value).
    if (named.Interface() == kValueInterface && named.Member() == "SetCurrentValue" &&
        message.arguments().size() == 1) {
        QDBusMessage asProperty = message;
        asProperty.setArguments({message.interface(), QStringLiteral("CurrentValue"),
                                 QVariant::fromValue(QDBusVariant(message.arguments().at(0)))});
        return asProperty;
    }
    const ReaderQuestions::Places places = ReaderQuestions::PlacesOf(named.Interface(), named.Member());
    const std::optional<ReaderQuestions::Piece> piece = PieceAsked(message, named);
    if (places.range < 0 && places.offset < 0 && places.length < 0 && !(piece && piece->ask))
        return message;
    QList<QVariant> arguments = message.arguments();
    const auto integer = [&](int at) {
        return at >= 0 && at < arguments.size() && arguments.at(at).metaType() == QMetaType::fromType<int>();
    };
    if (piece && piece->ask)
        arguments[0] = piece->offset;
    if (integer(places.length) &&
        arguments.at(places.length - 1).metaType() == QMetaType::fromType<QString>()) {
        const auto given = static_cast<int>(arguments.at(places.length - 1).toString().size());
        arguments[places.length] = std::clamp(arguments.at(places.length).toInt(), 0, given);
    }
    const bool range = integer(places.range) && integer(places.range + 1);
    const bool offset = integer(places.offset);
    if (QAccessibleTextInterface* text = range || offset ? TextAt(message.path()) : nullptr) {
        const int characters = text->characterCount();
        if (range) {
            const TextPieces::Span kept = TextPieces::Range(characters, arguments.at(places.range).toInt(),
                                                            arguments.at(places.range + 1).toInt());
            arguments[places.range] = kept.start;
            arguments[places.range + 1] = kept.end;
        }
        if (offset)
            arguments[places.offset] =
                std::clamp(arguments.at(places.offset).toInt(), 0, std::max(characters, 0));
    }
    if (arguments == message.arguments())
        return message;
    QDBusMessage kept = message;
    kept.setArguments(arguments);
    return kept;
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
        QObject* standing = bus.isConnected() ? bus.objectRegisteredAt(kBridgePath) : nullptr;
        if (qobject_cast<Guard*>(standing) != nullptr)
            return;
        auto* bridge = qobject_cast<QDBusVirtualObject*>(standing);
        if (bridge == nullptr) {
            SayUnguarded();
            return;
        }
        bus.unregisterObject(kBridgePath);
        auto* guard = new Guard(bridge, bridge);
        if (!bus.registerVirtualObject(kBridgePath, guard, QDBusConnection::SubPath)) {
            delete guard;
            bus.registerVirtualObject(kBridgePath, bridge, QDBusConnection::SubPath);
            SayUnguarded();
        }
    }

    // A reader listens, but its questions reach the bridge unchecked: the
    // toolkit names its bridge or connection otherwise than the one this
    // guard was made for.
    static void SayUnguarded() {
        static bool said = false;
        if (std::exchange(said, true))
            return;
        qWarning(
            "A screen reader listens, but its questions reach the window unchecked: no accessibility bridge "
            "was found at %s on the connection \"%s\"",
            qUtf8Printable(kBridgePath), qUtf8Printable(kBridgeConnection));
    }
};

} // namespace

Guard::Guard(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

QString Guard::introspect(const QString& path) const {
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
}

std::optional<QDBusMessage> Guard::OwnAnswer(const QDBusMessage& message, const QDBusConnection& connection) {
    return AnswerTo(message, Named(message), connection);
}

QDBusMessage Guard::AsGivenToBridge(const QDBusMessage& message) {
    return ForBridge(message, Named(message));
}

bool Guard::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (bridge_ == nullptr)
        return false;
    const Named named(message);
    if (message.type() == QDBusMessage::MethodCallMessage) {
        if (const std::optional<QDBusMessage> answer = AnswerTo(message, named, connection)) {
            connection.send(*answer);
            return true;
        }
    }
    if (!bridge_->handleMessage(ForBridge(message, named), connection))
        return false;
    if (UnansweredByBridge(message, named))
        connection.send(message.createReply());
    return true;
}

void GuardTheBridge() {
    static BridgeWatch watch;
    static const bool watching = (QAccessible::installActivationObserver(&watch), true);
    Q_UNUSED(watching);
    if (QAccessible::isActive())
        QTimer::singleShot(0, [] { BridgeWatch::StandGuard(); });
}

} // namespace ReaderGuard
