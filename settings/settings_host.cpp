#include "settings_host.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "toolkit/note_box.h"
#include "toolkit/on_screen.h"

namespace Gui {

namespace {

SettingsHost& DefaultHost() {
    static SettingsHost host;
    return host;
}

SettingsHost* installed = nullptr;

} // namespace

void SettingsHost::ShowMessage(const std::string& text) {
    // Never modal inside a key handler: the box waits for the event loop.
    QTimer::singleShot(0, [message = QString::fromStdString(text)] {
        // Over the window it belongs to (the settings window, as a rule).
        NoteBox::ShowUntilClosed(OnScreen::Owner(), QMessageBox::Information, QString(), message);
    });
}

SettingsHost& Host() {
    return installed != nullptr ? *installed : DefaultHost();
}

void SetSettingsHost(SettingsHost* host) {
    installed = host;
}

} // namespace Gui
