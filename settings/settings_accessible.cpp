#include "settings_accessible.h"

#include <optional>
#include <string>
#include <utility>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "panel/help_tags.h"
#include "panel/panel_accessible.h"
#include "settings/key_equiv_container.h"
#include "settings/key_equiv_table.h"
#include "settings/settings_window.h"
#include "toolkit/reader_listens.h"
#include "toolkit/reader_text_pieces.h"

namespace Gui {

namespace {

// A short text of one line: a pop-up's choice, a key field's character.
class ShortText : public TextPieces::OneLineText {
  public:
    QRect characterRect(int) const override { return {}; }
};

class ChoiceText final : public ShortText {
  public:
    explicit ChoiceText(const QComboBox& popup) : popup_(popup) {}

    // The whole choice is selected, as in a pop-up that shows its choice
    // highlighted: a reader then speaks a new choice as it replaces the old.
    int selectionCount() const override { return Whole().isEmpty() ? 0 : 1; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = selectionIndex == 0 ? characterCount() : 0;
    }
    int cursorPosition() const override { return 0; }

  private:
    QString Whole() const override { return popup_.currentText(); }

    const QComboBox& popup_;
};

// A key's label in words where it is a symbol ("Return" for "⮐").
QString SpokenLabel(const QString& label) {
    return QString::fromStdString(HelpTags::Spoken(label.toStdString()));
}

// A key field's character, in words where it is a symbol. The field selects
// its one character whenever it is reached, which says nothing a reader
// needs and, told, makes the character heard three times and its leaving
// heard as "unselected": a reader is shown no selection. The caret stands
// before or after the whole.
class FieldText final : public ShortText {
  public:
    explicit FieldText(const KeyField& field) : field_(field) {}

    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int cursorPosition() const override { return field_.cursorPosition() > 0 ? characterCount() : 0; }

  private:
    QString Whole() const override { return SpokenLabel(field_.text()); }

    const KeyField& field_;
};

// A key field: named by its key, its character for value and text. The
// names are worked out when asked for, never set on the fields, so that
// building the window tells a reader nothing.
class KeyFieldAccessible final : public QAccessibleWidget {
  public:
    explicit KeyFieldAccessible(KeyField* field)
        : QAccessibleWidget(field, QAccessible::EditableText), text_(*field) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(&text_);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return PanelAccessible::KeyName(Field()->Index()) + QStringLiteral(" key");
        case QAccessible::Description:
            return QStringLiteral("The character that presses the key: type one to change it. Alt+C "
                                  "clears it; after Alt+C, Tab gives the key Tab, and Shift+Tab leaves.");
        case QAccessible::Value:
            return SpokenLabel(Field()->text());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

  private:
    const KeyField* Field() const { return static_cast<const KeyField*>(widget()); }

    FieldText text_;
};

// The label of the row a pop-up stands in.
QString RowLabel(const QComboBox& popup) {
    if (popup.parentWidget() != nullptr) {
        for (const QLabel* label : popup.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == &popup)
                return label->text().trimmed();
        }
    }
    return {};
}

// A pop-up of the settings window: a combo box named by the label of its
// row, with its choice as its value and, for a reader that looks there, as
// its text. The one child is the list the pop-up opens.
class PopupAccessible final : public QAccessibleWidget {
  public:
    explicit PopupAccessible(QComboBox* popup)
        : QAccessibleWidget(popup, QAccessible::ComboBox), choice_(*popup) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(&choice_);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Popup()->currentText();
        if (t == QAccessible::Name)
            return RowLabel(*Popup());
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

    ChoiceText choice_;
};

// The key editor's news line, a notification in a status bar of its own:
// a reader says what a notification says, and nothing else when it stands
// in a status bar.
class NewsAccessible final : public QAccessibleWidget {
  public:
    explicit NewsAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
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
    } else if (className == QLatin1String(QLabel::staticMetaObject.className())) {
        auto* label = qobject_cast<QLabel*>(object);
        if (label != nullptr && label->objectName() == QLatin1String("lblNews") && InSettingsWindow(label))
            return new NewsAccessible(label);
    } else if (className == QLatin1String(QWidget::staticMetaObject.className())) {
        auto* bar = qobject_cast<QWidget*>(object);
        if (bar != nullptr && bar->objectName() == QLatin1String("newsBar") && InSettingsWindow(bar))
            return new QAccessibleWidget(bar, QAccessible::StatusBar);
    } else if (className == QLatin1String(KeyField::staticMetaObject.className())) {
        if (auto* field = qobject_cast<KeyField*>(object))
            return new KeyFieldAccessible(field);
    }
    return nullptr;
}

// The marks a voice drops from a sentence, or reads differently, by name.
constexpr std::pair<char, const char*> kMarkNames[] = {
    {'!', "exclamation mark"},
    {'"', "double quote"},
    {'#', "number sign"},
    {'$', "dollar"},
    {'%', "percent"},
    {'&', "ampersand"},
    {'\'', "apostrophe"},
    {'(', "left parenthesis"},
    {')', "right parenthesis"},
    {'*', "star"},
    {'+', "plus"},
    {',', "comma"},
    {'-', "minus"},
    {'.', "dot"},
    {'/', "slash"},
    {':', "colon"},
    {';', "semicolon"},
    {'<', "less than"},
    {'=', "equals"},
    {'>', "greater than"},
    {'?', "question mark"},
    {'@', "at sign"},
    {'[', "left bracket"},
    {'\\', "backslash"},
    {']', "right bracket"},
    {'^', "caret"},
    {'_', "underscore"},
    {'`', "backquote"},
    {'{', "left brace"},
    {'|', "vertical bar"},
    {'}', "right brace"},
    {'~', "tilde"},
};

} // namespace

namespace SettingsAccessible {

void Install() {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
}

void TellChoices(QComboBox* popup) {
    // The toolkit tells a reader of a new choice by the pop-up's name, which
    // a reader takes for the label's: the choice is told as the pop-up's
    // text replaced. The new choice goes in first, selected, and is read;
    // the old one, removed after it, is then no longer the selection, and a
    // reader does not announce a selection deleted. A window not yet shown
    // tells nothing.
    QObject::connect(popup, &QComboBox::currentTextChanged, popup,
                     [popup, shown = popup->currentText()](const QString& choice) mutable {
                         const QString before = std::exchange(shown, choice);
                         if (!QAccessible::isActive() || !popup->isVisible() || before == choice)
                             return;
                         if (!choice.isEmpty()) {
                             QAccessibleTextInsertEvent inserted(popup, 0, choice);
                             QAccessible::updateAccessibility(&inserted);
                         }
                         if (!before.isEmpty()) {
                             QAccessibleTextRemoveEvent removed(popup, static_cast<int>(choice.size()),
                                                                before);
                             QAccessible::updateAccessibility(&removed);
                         }
                     });
}

QString SpokenCharacter(int64_t code) {
    const std::optional<std::string> label = KeyEquiv::Label(code);
    if (!label) {
        return {};
    }
    if (code >= 'A' && code <= 'Z') {
        return QStringLiteral("capital ") + QChar(static_cast<char16_t>(code));
    }
    for (const auto& [mark, name] : kMarkNames) {
        if (code == mark) {
            return QString::fromLatin1(name);
        }
    }
    return SpokenLabel(QString::fromStdString(*label));
}

QString KeyGiven(int index, int64_t code, int tookFrom) {
    QString news =
        PanelAccessible::KeyName(index) + QStringLiteral(" key: ") + SpokenCharacter(code) + QLatin1Char('.');
    if (tookFrom >= 0) {
        news += QStringLiteral(" The ") + PanelAccessible::KeyName(tookFrom) +
                QStringLiteral(" key has none now.");
    }
    return news;
}

QString KeyCleared(int index) {
    return PanelAccessible::KeyName(index) + QStringLiteral(" key: no character.");
}

QString DefaultsRestored() {
    return QStringLiteral("Every setting and key is back to its default; the tape and the memory panel are "
                          "hidden.");
}

void SetFieldText(QLineEdit* field, const QString& text) {
    // The line edit reports the change as it makes it: what it reports while
    // the text is set goes nowhere.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    field->setText(text);
    QAccessible::installUpdateHandler(before);
}

void TellNews(QLabel* line) {
    if (line == nullptr || line->text().isEmpty() || !ReaderListens::Now())
        return;
    // A reader says a notification as it is shown; the line stays shown.
    QAccessibleEvent shown(line, QAccessible::ObjectShow);
    ReaderListens::Send(shown);
}

} // namespace SettingsAccessible

} // namespace Gui
