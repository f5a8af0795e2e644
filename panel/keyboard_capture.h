// The main window's keyboard focus: every typed character becomes a press
// and a release of a calculator key through the keyboard equivalents. It is
// a plain focus widget (no text editing), so Tab, Backspace and Return reach
// it as keys; chords with Ctrl, Alt or Meta are left to the menus.
#pragma once

#include <QHash>
#include <QWidget>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace Gui {

class KeyboardCapture final : public QWidget {
    Q_OBJECT
  public:
    explicit KeyboardCapture(QWidget* parent = nullptr);

    // The character code a key event types, or nothing for a key that types
    // none (a modifier alone, an arrow) and for chords with Ctrl, Alt or Meta.
    static std::optional<int64_t> CharacterCode(const QKeyEvent& event);

  signals:
    // Connected to the front panel's kbdDown / kbdUp.
    void keyDown(int index);
    void keyUp(int index);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // A key held when the focus leaves never sends its release here (g ON
    // opens the settings window while ON is down): every held key is let go
    // as its release would, after the press under way if there is one.
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void ReleaseHeld();

    // The code each key still held typed when it went down, so the release
    // matches the press even when Shift is let go first.
    QHash<quint32, int64_t> held_;
    bool pressing_ = false;  // a keyDown is being handled
    bool lostFocus_ = false; // and it took the focus away
};

} // namespace Gui
