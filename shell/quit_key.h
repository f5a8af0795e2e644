// Ctrl+Q quits from every window of the application: the settings window,
// the About window, the memory-file dialogs, and the main window while the
// calculator is off and its menus are hidden. The Quit item's own shortcut
// reaches only the main window with its menus shown; wherever it did not
// take the key, the key arrives as a key press, which this filter turns into
// the one quit path before any widget sees it (a key field would otherwise
// take it as a character).
#pragma once

#include <QObject>
#include <functional>

namespace Shell {

class QuitKey final : public QObject {
    Q_OBJECT
  public:
    // Watches every event of the application; quit runs from the event
    // loop, never inside the key's own handling.
    QuitKey(std::function<void()> quit, QObject* parent);
    ~QuitKey() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> quit_;
};

} // namespace Shell
