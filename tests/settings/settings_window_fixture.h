// The fixture of the settings window's tests: a SettingsLog stands in for
// the rest of the application, and the window a test opens is closed after
// it.
#pragma once

#include <gtest/gtest.h>

#include <QPointer>

#include <cstdint>

#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "settings_log.h"

class SettingsWindowFixture : public ::testing::Test {
  protected:
    SettingsLog log;
    QPointer<Gui::SettingsWindow> window;

    void SetUp() override { log.Install(); }
    void TearDown() override {
        delete window.data();
        SettingsLog::Uninstall();
    }

    // The keyboard-equivalents editor's field of key `index`.
    Gui::KeyField* Field(int index) const { return window->kbdEquiv()->efT(index); }
    // The key a typed `code` presses; -1 when it presses none.
    static int64_t KeyOf(int64_t code) {
        const auto& keys = *Settings_Vars::keyAsciiEquiv;
        return keys.contains(code) ? keys.at(code) : -1;
    }
};
