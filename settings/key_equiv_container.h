// The keyboard-equivalents editor: the calculator keyboard at a quarter of
// its design size with one field over each of the 39 keys, showing the
// character that presses the key. A field is chosen by what the user does to
// it (a click, a character typed into it), never by the focus passing it:
// the chosen field carries the red mark, and "Clear Key" takes its key's
// character away, wherever the focus is then. The field that holds the
// focus draws a focus frame; typing into it gives its key that character at
// once, and Alt+C there clears it. A key whose character another key took
// shows so: its field, empty, is hatched. Every accepted edit rewrites
// Settings_Vars::keyAsciiEquiv and the front-panel keys' help tags.
#pragma once

#include <array>

#include <QLineEdit>
#include <QWidget>

#include "settings/key_equiv_table.h"

class QFrame;
class QLabel;
class QPainter;
class QPushButton;

namespace Gui {

class KeyEquivContainer;

// One key's field. Every key typed into it goes to the editor and never
// into the field's own text; Escape, and Return in a field not chosen, go on
// to the window, which closes (KeyEquiv::TakesTyped). Tab is typed like
// any other key into a field that was clicked, or cleared with Alt+C, and
// has held the focus since: with the keyboard alone a key gets Tab back
// with Alt+C and then Tab. Elsewhere Tab (after a character typed too, as
// one key after another is given its character), and Shift+Tab
// everywhere, move the focus along the window's tab order, so the fields
// can still be passed through, and a field that takes Tab left, with the
// keyboard alone.
class KeyField final : public QLineEdit {
    Q_OBJECT
  public:
    KeyField(KeyEquivContainer& owner, int index, QWidget* parent);
    int Index() const { return index_; }

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintReturnStandIn();
    void Restyle();

    KeyEquivContainer& owner_;
    int index_;
};

class KeyEquivContainer final : public QWidget {
    Q_OBJECT
  public:
    explicit KeyEquivContainer(QWidget* parent = nullptr);

    // The controls, by their names.
    QWidget* keyboard() const { return keyboard_; }
    QFrame* keySelect() const { return keySelect_; }
    KeyField* efT(int index) const;
    QPushButton* ClrClear() const { return ClrClear_; }

    // The fields in the order Tab visits them, row by row as they are read,
    // then "Clear Key" below them.
    QList<QWidget*> TabChain() const;

    // Places each field over its key and shows the current equivalents.
    void Event_Open();
    // Table to fields: Settings_Vars::keyAsciiEquiv shown on the keys.
    void BuildCurrentEquiv();
    // Fields to table: a new keyboard table from the keys, and every
    // front-panel key's help tag set to its character's label (or emptied).
    void UpdKeyEquiv();

    // Handlers.
    void keyboard_Paint(QPainter& painter);
    // A key typed into field `index`, as its text: assigns, refuses or
    // ignores it. False for a key the field leaves to the window (Escape,
    // and Return in a field not chosen), which closes it.
    bool efT_KeyDown(int index, const QString& text);
    void efT_MouseDown(int index);
    // "Clear Key": the chosen field's key loses its character; nothing
    // before a field is chosen.
    void ClrClear_Action();
    // Alt+C in field `index`: chooses that field and clears it.
    void efT_ClearKey(int index);

    // The key "Clear Key" acts on, which the red mark frames: the field
    // chosen last, or -1 before any is. The mark stays when the focus goes
    // elsewhere (to another field, "Clear Key", a button, a pop-up, another
    // window).
    int keyIdx() const { return keyIdx_; }
    // Field `index` was clicked or cleared with Alt+C and has held the
    // focus since, and so takes Tab as its character.
    bool TakesTab(int index) const;

    // The fields report the focus moving. Qt sends no focus events while the
    // window is inactive, yet a window without a window manager's help can
    // still get keys then: a Tab moved by a field itself reports too.
    void FocusMoved();
    // The focus left field `index` for good: not for another window or a
    // pop-up, after which it comes back without a new click.
    void FieldLeft(int index);
    const KeyEquiv::Table& keyAscii() const { return keyAscii_; }
    // Shows `news` on the news line below the keyboard, which a screen
    // reader says at once.
    void Tell(const QString& news);
    QLabel* lblNews() const { return lblNews_; }
    // The key whose character the last edit gave to another key: its field,
    // empty, is hatched until the next edit. -1 for none.
    int LostKey() const { return lostIdx_; }

  private:
    void CreateControls();
    void ShowLabels();
    void Choose(int index);
    // Field `index`, which holds the focus, chosen by a click or Alt+C:
    // it takes Tab until the focus leaves it.
    void ChooseTakingTab(int index);
    // Key `index` lost its character to key `takenBy` (-1: no key did).
    void MarkLost(int index, int takenBy);
    // "Clear Key"'s accessible description names the key it clears.
    void DescribeClearKey();
    int FocusedField() const;

    QWidget* keyboard_ = nullptr;
    QFrame* keySelect_ = nullptr;
    QPushButton* ClrClear_ = nullptr;
    QWidget* newsBar_ = nullptr;
    QLabel* lblNews_ = nullptr;
    std::array<KeyField*, KeyEquiv::kKeyCount> efT_{};

    KeyEquiv::Table keyAscii_;
    int keyIdx_ = -1;
    // The field clicked or cleared with Alt+C last, while it keeps the
    // focus; -1 for none.
    int takesTabIdx_ = -1;
    int lostIdx_ = -1;
};

} // namespace Gui
