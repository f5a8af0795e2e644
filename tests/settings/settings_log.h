// One log for everything the settings window makes the rest of the
// application do: the front panel's refreshes, sounds, speech, help tags
// and the main window's follow-up, in the order they happen.
#pragma once

#include <string>
#include <vector>

#include "engine/calculator.h"
#include "engine/frontend.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "settings/settings_host.h"
#include "support/engine_reset.h"

class SettingsLog final : public CalcContainer,
                          public MemoryContainer,
                          public SystemServices,
                          public Gui::SettingsHost {
  public:
    std::vector<std::string> events;
    std::vector<std::string> tags = std::vector<std::string>(39, "(untouched)");
    std::vector<std::string> messages;

    // CalcContainer
    void DspNumber(const std::string& text) override { events.push_back("draw:" + text); }
    void SetDisplayVisible(bool) override {}
    void UpdateDisplay() override { events.push_back("display"); }
    void StartRunTimer() override {}
    void StopRunTimer() override {}
    void StartPauseTimer() override {}
    void StopPauseTimer() override {}
    // MemoryContainer
    void UpdValues() override { events.push_back("memory"); }
    // SystemServices
    void PlaySound(const std::string& resource, int volume) override {
        events.push_back("play:" + resource + "@" + std::to_string(volume));
    }
    void Speak(const std::string& text) override { events.push_back("say:" + text); }
    void ShowStopAlert(const std::string& text) override { events.push_back("alert:" + text); }
    // SettingsHost
    void RepaintFrame() override { events.push_back("frame"); }
    void UpdKeyImgs() override { events.push_back("faces"); }
    void SetKeyHelpTag(int index, const std::string& tag) override {
        tags.at(static_cast<size_t>(index)) = tag;
    }
    void SettingsReset() override { events.push_back("reset"); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Installs the log everywhere (no tape) and puts the engine in its
    // start-up state.
    void Install() {
        ResetEngine(Frontend::NullTape(), *this, *this);
        Global_Variables::objMem = this;
        Gui::SetSettingsHost(this);
    }
    static void Uninstall() {
        RestoreNullFrontEnd();
        Global_Variables::objMem = &Frontend::NullMem();
        Global_Variables::bWinMem = false;
        Gui::SetSettingsHost(nullptr);
    }
};
