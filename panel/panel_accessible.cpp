#include "panel_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <utility>

#include "panel/calc_container.h"
#include "panel/panel_controls.h"
#include "resources/legends.h"

namespace Gui {

namespace {

// A legend's markup read as it is drawn: "^x" is the raised x of yˣ, "^"
// and "_" before any other character only raise or lower it.
QString Readable(const char* legend) {
    QString text = QString::fromUtf8(legend);
    text.replace(QStringLiteral("^x"), QString(QChar(0x02E3)));
    text.remove(QLatin1Char('^'));
    text.remove(QLatin1Char('_'));
    return text;
}

class KeyAccessible final : public QAccessibleWidget {
  public:
    explicit KeyAccessible(KbdKeyMaster* key) : QAccessibleWidget(key, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return PanelAccessible::KeyName(Key()->Index());
        // The description is the help tag: the character that types the key.
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        // Pressed and let go, as a click on it.
        if (action == pressAction() && Key()->isEnabled()) {
            emit Key()->mouseDown(Key()->Index());
            emit Key()->mouseUp(Key()->Index());
        }
    }

  private:
    KbdKeyMaster* Key() const { return static_cast<KbdKeyMaster*>(widget()); }
};

// The display's number as a read-only text. The display itself is named by
// the same text, so that a reader walking the window says the number too;
// the keyboard capture, where the focus stays while keys are typed, is the
// calculator's entry and reads the same text, so that a reader speaks each
// new number where the focus is.
class ShownText final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    ShownText(QWidget* widget, QAccessible::Role role, QString name)
        : QAccessibleWidget(widget, role), name_(std::move(name)) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || (t == QAccessible::Name && name_.isEmpty()))
            return Shown();
        if (t == QAccessible::Name)
            return name_;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    // QAccessibleTextInterface: nothing to select, the cursor at the end.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    static QString Shown() {
        const CalcContainer* panel = shownBy;
        return panel != nullptr ? panel->DisplayText() : QString();
    }

    QString name_;

  public:
    static inline QPointer<const CalcContainer> shownBy;
    static inline QPointer<QWidget> entry;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(KbdKeyMaster::staticMetaObject.className())) {
        if (auto* key = qobject_cast<KbdKeyMaster*>(object))
            return new KeyAccessible(key);
    } else if (className == QLatin1String(imgCanvas::staticMetaObject.className())) {
        const CalcContainer* panel = ShownText::shownBy;
        if (panel != nullptr && object == panel->Display())
            return new ShownText(panel->Display(), QAccessible::StaticText, QString());
    } else if (object != nullptr && object == ShownText::entry) {
        return new ShownText(ShownText::entry, QAccessible::EditableText, QStringLiteral("Calculator"));
    }
    return nullptr;
}

} // namespace

namespace PanelAccessible {

QString KeyName(int index) {
    if (index < 0 || index >= static_cast<int>(Legends::kKeys.size()))
        return {};
    return Readable(Legends::kKeys[static_cast<size_t>(index)].primary);
}

void Install(const CalcContainer* panel) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    ShownText::shownBy = panel;
}

void ReadsDisplay(QWidget* entry) {
    ShownText::entry = entry;
}

void DisplayChanged(QWidget* display, const QString& before, const QString& shown) {
    if (!QAccessible::isActive() || before == shown)
        return;
    QAccessibleTextUpdateEvent text(display, 0, before, shown);
    QAccessible::updateAccessibility(&text);
    QAccessibleEvent name(display, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    if (QWidget* entry = ShownText::entry) {
        QAccessibleTextUpdateEvent entered(entry, 0, before, shown);
        QAccessible::updateAccessibility(&entered);
    }
}

} // namespace PanelAccessible

} // namespace Gui
