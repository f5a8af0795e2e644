// The parts the main window hosts: the front panel with its input, the
// keyboard capture, the paper tape and the memory panel, and the settings
// window and memory-file dialogs of the File menu.
#pragma once

#include <memory>

#include "hosted.h"

namespace Shell {

class FrontEnd : public Hosted {
  public:
    FrontEnd();
    ~FrontEnd() override;

    void CreatePanels() override;
    QWidget* CalcPanel() override;
    QWidget* TapePanel() override;
    QWidget* MemoryPanel() override;
    void OpenPanels() override;
    void CalcPanelResized() override;
    void MemoryPanelResized() override;
    QWidget* KeyCapture() override;
    void UpdateHelpTags() override;

    void ShowSettingsWindow() override;
    void ShowMemoryFileDialog() override;
    void LoadMemoryFile() override;
    QString SaveTape() override;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace Shell
