// The shell's message boxes behind one small interface, so that tests
// answer them without a modal loop.
#pragma once

#include <QString>

class QWidget;

namespace Shell {

class Messages {
  public:
    virtual ~Messages() = default;
    // Shows the text and returns when the user has closed the box.
    virtual void Show(const QString& text) = 0;
    // Shows the text of a note that the application makes on its own, while
    // the user may be typing to the calculator, and returns at once: the
    // keys typed next still go to the calculator. Shown as Show shows it
    // unless a kind of box says otherwise.
    virtual void Tell(const QString& text) { Show(text); }
    // Shows the text with a choice of two buttons and returns whether the
    // user chose `go`. `stop` is the default, and closing the box chooses it.
    // Unless a kind of box says otherwise, it is shown as Show shows it and
    // `stop` is chosen.
    virtual bool Ask(const QString& text, const QString& go, const QString& stop);
    // Writes the text to the standard error, for what no one may be there
    // to read in a box (a quit at log-out, or after the display went away).
    // Safe while the process ends: it touches no window and no toolkit state.
    // A text of several lines is written as one line, its lines joined by ": ".
    virtual void Log(const QString& text);
};

// Real message boxes: Show's modal to the application, Tell's beside the
// calculator's window without taking the keyboard from it.
class BoxMessages final : public Messages {
  public:
    void Show(const QString& text) override;
    void Tell(const QString& text) override;
    bool Ask(const QString& text, const QString& go, const QString& stop) override;
};

} // namespace Shell
