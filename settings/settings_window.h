// The settings window: sixteen pop-ups for the number, sound, display and
// behaviour settings and the keyboard-equivalents editor. A choice takes
// effect at once and nothing is saved before the application quits; closing
// the window undoes nothing. One window at a time, built when asked for and
// destroyed when closed.
#pragma once

#include <array>

#include <QWidget>

#include "settings/settings_choices.h"
#include "toolkit/screen_fit.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace Gui {

class KeyEquivContainer;

class SettingsWindow final : public QWidget {
    Q_OBJECT
  public:
    // Built filled from the current settings, hidden; the caller shows it.
    explicit SettingsWindow(QWidget* parent = nullptr);

    // The controls, by their names.
    QComboBox* Popup(SettingsChoices::Popup popup) const;
    KeyEquivContainer* kbdEquiv() const { return kbdEquiv_; }
    QPushButton* buOk() const { return buOk_; }
    QPushButton* buDefault() const { return buDefault_; }

    // The controls that take the focus, in the order Tab visits them.
    QList<QWidget*> TabChain() const;

    // The window's fixed size: its design size, 640 x 690, where the room
    // holds it; else as much as the room holds, and the controls scroll.
    // Called before the window is shown, once.
    void FitTo(Geometry::Size room);

    // Every pop-up shows its setting and the editor the keyboard table;
    // nothing is written but an unknown number or date format, which
    // becomes "FIX" or "M.DY".
    void UpdItems();

    // Handlers.
    void pp_Change(SettingsChoices::Popup popup, int index);
    void buOk_Action();
    void buDefault_Action();

  protected:
    // Return and Escape press "Close" unless the control with the focus
    // takes them (a key field takes every key).
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreateControls();
    // Brings each text's font down to its design box where the desktop's
    // font would cut it.
    void FitFonts();

    QWidget* page_ = nullptr;         // the controls' parent
    QScrollArea* scroller_ = nullptr; // holds the page in a window cut to the screen
    std::array<QComboBox*, SettingsChoices::kPopupCount> popups_{};
    KeyEquivContainer* kbdEquiv_ = nullptr;
    QPushButton* buOk_ = nullptr;
    QPushButton* buDefault_ = nullptr;
};

// The open settings window, or a new one when there is none: centred on the
// screen `parent` stands on, within the part of it windows may take, frame
// and title bar included, and cut to it where the screen is smaller than the
// window. A window already open is not filled again.
SettingsWindow* GetSettingsWindow(QWidget* parent);

// File > Settings... and g ON: the one settings window is shown and brought
// to the front; a new one opens with the focus on its first pop-up. The
// caller has ended number entry (the g ON key does, and so does the menu).
SettingsWindow* ShowSettingsWindow(QWidget* parent);

} // namespace Gui
