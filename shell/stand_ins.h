// The hosted parts: the paper tape and the memory panel, and plain
// stand-ins for those that have not landed yet: the calculator's display,
// a focus widget that takes every key, and File-menu windows that do nothing.
#pragma once

#include <memory>

#include "hosted.h"

class QLabel;

namespace Shell {

class StandIns : public Hosted {
  public:
    StandIns();
    ~StandIns() override;

    void CreatePanels() override;
    QWidget* CalcPanel() override;
    QWidget* TapePanel() override;
    QWidget* MemoryPanel() override;
    void OpenPanels() override;
    void MemoryPanelResized() override;
    QWidget* KeyCapture() override;

    void ShowSettingsWindow() override {}
    void ShowMemoryFileDialog() override {}
    void LoadMemoryFile() override {}
    QString SaveTape() override;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace Shell
