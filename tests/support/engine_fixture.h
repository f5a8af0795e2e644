// Recording stand-ins for the front end and a fixture that puts the engine
// into its start-up state before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/key_guard.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "engine_reset.h"

struct TapeRow {
    std::string keys;
    std::string display;
    friend bool operator==(const TapeRow&, const TapeRow&) = default;
};

inline void PrintTo(const TapeRow& row, std::ostream* os) {
    *os << "{\"" << row.keys << "\", \"" << row.display << "\"}";
}

class RecordingTape final : public TapeContainer {
  public:
    std::vector<TapeRow> rows;
    void PrintKey(const std::string& keys, const std::string& display) override {
        rows.push_back({keys, display});
    }
};

class RecordingCalc final : public CalcContainer {
  public:
    std::vector<std::string> drawn;
    std::vector<std::string> events; // "run-start", "pause-stop", "visible:0", ...
    void DspNumber(const std::string& text) override { drawn.push_back(text); }
    void SetDisplayVisible(bool visible) override { events.push_back(visible ? "visible:1" : "visible:0"); }
    void UpdateDisplay() override { events.push_back("update"); }
    void StartRunTimer() override { events.push_back("run-start"); }
    void StopRunTimer() override { events.push_back("run-stop"); }
    void StartPauseTimer() override { events.push_back("pause-start"); }
    void StopPauseTimer() override { events.push_back("pause-stop"); }
};

class RecordingSystem final : public SystemServices {
  public:
    std::vector<std::pair<std::string, int>> sounds; // resource, volume
    std::vector<std::string> spoken;
    std::vector<std::string> alerts;
    void PlaySound(const std::string& resource, int volume) override {
        sounds.emplace_back(resource, volume);
    }
    void Speak(const std::string& text) override { spoken.push_back(text); }
    void ShowStopAlert(const std::string& text) override { alerts.push_back(text); }
};

// Runs a key function as the keyboard and a program line do: through
// Executor::CallKey, which ends a typed number when the key fails.
inline void PressKey(void (*key)()) {
    static void (*pressed)() = nullptr;
    pressed = key;
    const Executor::Row row{"", 0, 0, "PressKey", [](int64_t) { pressed(); }};
    Executor::CallKey(row, 0);
}

class EngineTest : public ::testing::Test {
  protected:
    RecordingTape tape;
    RecordingCalc calc;
    RecordingSystem sys;

    void SetUp() override { ResetEngine(tape, calc, sys); }
    void TearDown() override { RestoreNullFrontEnd(); }

    // Sets X, Y, Z, T (in that order) without touching LAST X.
    static void SetStack(double x, double y = 0, double z = 0, double t = 0) {
        Calculator::Stk[1] = x;
        Calculator::Stk[2] = y;
        Calculator::Stk[3] = z;
        Calculator::Stk[4] = t;
    }
};
