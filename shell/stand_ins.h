// Plain stand-ins for the hosted parts that have not landed yet: empty
// panels in the panels' colours, a focus widget that takes every key, and
// File-menu windows that do nothing. The memory panel is the real one.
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
    QString SaveTape() override { return {}; }

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace Shell
