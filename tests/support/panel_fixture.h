// The real front panel as the engine's display, over an engine put into its
// start-up state before each test (EngineTest); the panel goes before the
// engine's stand-ins are put back.
#pragma once

#include <memory>

#include "engine/global_variables.h"
#include "engine_fixture.h"
#include "panel/calc_container.h"

class PanelFixture : public EngineTest {
  protected:
    std::unique_ptr<Gui::CalcContainer> panel;

    void SetUp() override {
        EngineTest::SetUp();
        panel = std::make_unique<Gui::CalcContainer>();
        Global_Variables::objCalc = panel.get();
    }
    void TearDown() override {
        panel.reset();
        EngineTest::TearDown();
    }
};
