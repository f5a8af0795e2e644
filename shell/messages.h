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
};

// Real message boxes, modal to the application.
class BoxMessages final : public Messages {
  public:
    void Show(const QString& text) override;
};

} // namespace Shell
