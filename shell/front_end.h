// What the main window hosts: the front panel with its input, the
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
    bool TapePanelMade() const override;
    bool MemoryPanelMade() const override;
    void OpenPanels(QWidget* host) override;
    void CalcPanelResized(double scale) override;
    void MemoryPanelResized() override;
    QWidget* KeyCapture() override;
    void UpdateHelpTags() override;
    void OpenDisplayMenu() override;

    void ShowSettingsWindow() override;
    void ShowSaveDialog() override;
    void MemoryLoad() override;
    void StandStill() override;
    SaveProgress::Halves TapeSave(std::function<void()> waits) override;

  private:
    // Embed and open the panel once it is made and the window has said
    // where it goes.
    void OpenTape();
    void OpenMemory();

    struct Panels;
    std::unique_ptr<Panels> panels_;
};

} // namespace Shell
