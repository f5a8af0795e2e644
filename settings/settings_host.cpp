#include "settings_host.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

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
        QMessageBox::information(nullptr, QString(), message);
    });
}

SettingsHost& Host() {
    return installed != nullptr ? *installed : DefaultHost();
}

void SetSettingsHost(SettingsHost* host) {
    installed = host;
}

} // namespace Gui
