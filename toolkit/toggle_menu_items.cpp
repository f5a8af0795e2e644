/*
 * Installs an accessibility factory that gives each checkable, non-separator QAction held by a
 * QMenu its own interface, whose name gains " not checked" while the action is not ticked.
 * ToggleItem holds the menu and action through QPointer, so it turns invalid once either is
 * destroyed, and it reads text, state and geometry from them afresh on each call.
 */
#include "toggle_menu_items.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace ToggleMenuItems {

namespace {

// The item's text as shown, without the mark of its mnemonic ("&&" is an
// "&" shown).
QString Shown(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" followed by a character is dropped and that character kept: "&&" becomes "&" and
        // "&Paper" becomes "Paper"; a lone "&" at the end stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// An item of a pop-up menu, as the toolkit's own is, but that its name
// says it is not ticked.
class ToggleItem final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    ToggleItem(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return menu_ != nullptr && action_ != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ != nullptr ? menu_->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = Shown(action_->text());
            // "Paper Tape" reads as "Paper Tape" when ticked and "Paper Tape not checked" when
            // not.
            return action_->isChecked() ? name : name + QStringLiteral(" not checked");
        }
        if (t == QAccessible::Accelerator)
            return action_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect box = menu_->actionGeometry(action_);
        // actionGeometry is in the menu's own coordinates; the box is moved to screen coordinates
        // and keeps its size.
        return QRect(menu_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.checkable = true;
        state.checked = action_->isChecked();
        state.disabled = !action_->isEnabled();
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        // Focused means highlighted in an open menu; hot-tracked mirrors it.
        state.focused = menu_->isVisible() && menu_->activeAction() == action_;
        state.hotTracked = state.focused;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; text, value and other interfaces answer null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& name) override {
        // Pressing and toggling both trigger the action, after highlighting it in the menu; a
        // disabled or invalid item ignores both.
        if (isValid() && action_->isEnabled() && (name == pressAction() || name == toggleAction())) {
            menu_->setActiveAction(action_);
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Only a request made under QAction's class name is answered; any other class name falls
    // through to the other factories.
    if (className != QLatin1String(QAction::staticMetaObject.className()))
        return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (action == nullptr || !action->isCheckable() || action->isSeparator())
        return nullptr;
    // The first menu among the action's holders is used; an action held by no menu gets no
    // interface of its own here.
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return Make(menu, action);
    }
    return nullptr;
}

} // namespace

void ReadTheirState() {
    // The static makes the install happen once, however many times this is called.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
}

QAccessibleInterface* Make(QMenu* menu, QAction* action) {
    return new ToggleItem(menu, action);
}

} // namespace ToggleMenuItems
