#include "panel_actions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "engine/global_variables.h"

namespace Gui {

void DefaultPanelActions::OpenHelpPage() {
    // Handing the address to the browser may take a moment: not inside the
    // key handler.
    QTimer::singleShot(
        0, [] { QDesktopServices::openUrl(QUrl(QString::fromStdString(Global_Variables::appWebHelp))); });
}

void DefaultPanelActions::Quit() {
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
}

} // namespace Gui
