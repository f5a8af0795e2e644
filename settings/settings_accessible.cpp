#include "settings_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include "settings/settings_window.h"

namespace Gui {

namespace {

// A pop-up of the settings window. On this desktop a combo box's own name
// is its current choice; here the name is the row's label (the pop-up's
// accessible name, set from it), the value the choice, and the one child
// the list the pop-up opens.
class PopupAccessible final : public QAccessibleWidget {
  public:
    explicit PopupAccessible(QComboBox* popup) : QAccessibleWidget(popup, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Popup()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Popup()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Popup()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Popup()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if ((action == showMenuAction() || action == pressAction()) && Popup()->isEnabled())
            Popup()->showPopup();
    }

  private:
    QComboBox* Popup() const { return static_cast<QComboBox*>(widget()); }
};

bool InSettingsWindow(const QWidget* widget) {
    return widget != nullptr && qobject_cast<const SettingsWindow*>(widget->window()) != nullptr;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(SettingsWindow::staticMetaObject.className())) {
        if (auto* window = qobject_cast<SettingsWindow*>(object))
            return new QAccessibleWidget(window, QAccessible::Dialog);
    } else if (className == QLatin1String(QComboBox::staticMetaObject.className())) {
        auto* popup = qobject_cast<QComboBox*>(object);
        if (popup != nullptr && !popup->isEditable() && InSettingsWindow(popup))
            return new PopupAccessible(popup);
    }
    return nullptr;
}

} // namespace

namespace SettingsAccessible {

void Install() {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
}

} // namespace SettingsAccessible

} // namespace Gui
