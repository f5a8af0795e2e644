// q7n-classic: the application executable. For now it starts the engine and
// shows the calculator panel alone, at the first-start scale.
#include <QApplication>
#include <QWidget>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/startup.h"
#include "panel/calc_container.h"
#include "panel/resources.h"
#include "panel/system_services.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Calculator::StartUp();

    Gui::SystemServices services(Resources::Folder());
    Global_Variables::objSystem = &services;

    QWidget window;
    window.setWindowTitle(QString::fromStdString(Global_Variables::appName));
    Gui::CalcContainer* panel = Gui::CalcContainer::getInstance();
    Global_Variables::objCalc = panel;
    panel->setParent(&window);
    const double scale = Global_Variables::scrScale;
    window.resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
    panel->setGeometry(0, 0, window.width(), window.height());
    panel->UpdateLayout();
    panel->DspNumber(Calculator::dspLine);
    panel->UpdateDisplay();
    window.show();
    const int status = app.exec();
    Global_Variables::objSystem = &Frontend::NullSystem();
    return status;
}
