// q7n-classic: the application executable. For now it starts the engine and
// shows the calculator panel alone, at the first-start scale.
#include <QApplication>
#include <QWidget>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/startup.h"
#include "panel/calc_container.h"
#include "panel/keyboard_capture.h"
#include "panel/panel_input.h"
#include "panel/resources.h"
#include "panel/speech_queue.h"
#include "panel/system_services.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Calculator::StartUp();

    Gui::SystemServices services(Resources::Folder());
    Global_Variables::objSystem = &services;
    services.SetSpeechSink(std::make_unique<Gui::SpeechQueue>(new Gui::TextToSpeechOutput));

    QWidget window;
    window.setWindowTitle(QString::fromStdString(Global_Variables::appName));
    Gui::CalcContainer* panel = Gui::CalcContainer::getInstance();
    Global_Variables::objCalc = panel;
    panel->setParent(&window);
    panel->SetInput(
        std::make_unique<Gui::FrontPanelInput>(*panel, std::make_unique<Gui::DefaultPanelActions>()));
    Gui::UpdHelpTagKeyEq(*panel);
    // Typed keys: a focus widget behind the panel.
    auto* capture = new Gui::KeyboardCapture(&window);
    capture->lower();
    QObject::connect(capture, &Gui::KeyboardCapture::keyDown, panel, &Gui::CalcContainer::kbdDown);
    QObject::connect(capture, &Gui::KeyboardCapture::keyUp, panel, &Gui::CalcContainer::kbdUp);
    const double scale = Global_Variables::scrScale;
    window.resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
    panel->setGeometry(0, 0, window.width(), window.height());
    panel->UpdateLayout();
    panel->DspNumber(Calculator::dspLine);
    panel->UpdateDisplay();
    window.show();
    capture->setFocus();
    const int status = app.exec();
    Global_Variables::objSystem = &Frontend::NullSystem();
    return status;
}
