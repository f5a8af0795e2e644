// What the refresh shows for an engine state, the display colour for each
// brightness, and which face each key paints.
#include <gtest/gtest.h>

#include "engine/panel_view.h"
#include "panel/panel_look.h"

namespace {

PanelView On() {
    PanelView view;
    view.dspLine = " 0.00";
    view.fDate = "M.DY";
    return view;
}

struct Shown {
    bool display, f, g, fKeyboard, beg, mdy, seq, odd, prgm;
};

void ExpectShown(const PanelLook& look, const Shown& shown, const char* rule) {
    EXPECT_EQ(look.display, shown.display) << rule;
    EXPECT_EQ(look.lblF, shown.f) << rule;
    EXPECT_EQ(look.lblG, shown.g) << rule;
    EXPECT_EQ(look.kbdFon, shown.fKeyboard) << rule;
    EXPECT_EQ(look.lblBeg, shown.beg) << rule;
    EXPECT_EQ(look.lblMDY, shown.mdy) << rule;
    EXPECT_EQ(look.lblSequence, shown.seq) << rule;
    EXPECT_EQ(look.lblOdd, shown.odd) << rule;
    EXPECT_EQ(look.lblPrgm, shown.prgm) << rule;
}

TEST(PanelLook, WhatEachStateShows) {
    struct Case {
        const char* rule;
        PanelView view;
        Shown shown;
    };
    auto with = [](auto change) {
        PanelView view = On();
        change(view);
        return view;
    };
    // clang-format off
    const Case cases[] = {
        {"off hides everything, memory panel or not",
         with([](PanelView& v) { v.off = true; v.lastFn = "42"; v.odd = true; v.prgMode = true; v.winMem = true; }),
         {false, false, false, false, false, false, false, false, false}},
        {"on, nothing pending",            On(),
         {true, false, false, false, true, true, true, false, false}},
        {"f pending lights F and the f keyboard",
         with([](PanelView& v) { v.lastFn = "42"; }),
         {true, true, false, true, true, true, true, false, false}},
        {"f pending without highlighting lights only F",
         with([](PanelView& v) { v.lastFn = "42"; v.hilight = false; }),
         {true, true, false, false, true, true, true, false, false}},
        {"g pending lights G only",
         with([](PanelView& v) { v.lastFn = "43"; }),
         {true, false, true, false, true, true, true, false, false}},
        {"RCL g is neither prefix",
         with([](PanelView& v) { v.lastFn = "45|43"; }),
         {true, false, false, false, true, true, true, false, false}},
        {"f SST is neither prefix",
         with([](PanelView& v) { v.lastFn = "42|32"; }),
         {true, false, false, false, true, true, true, false, false}},
        {"program mode lights PRGM",
         with([](PanelView& v) { v.prgMode = true; }),
         {true, false, false, false, true, true, true, false, true}},
        {"odd-period mode lights C",
         with([](PanelView& v) { v.odd = true; }),
         {true, false, false, false, true, true, true, true, false}},
    };
    // clang-format on
    for (const Case& c : cases)
        ExpectShown(DecidePanelLook(c.view), c.shown, c.rule);
}

TEST(PanelLook, AnnunciatorTexts) {
    PanelView view = On();
    EXPECT_EQ(DecidePanelLook(view).begText, "END");
    view.begin = true;
    view.fDate = "Y.MD";
    view.lblSeq = "STO+_";
    const PanelLook look = DecidePanelLook(view);
    EXPECT_EQ(look.begText, "BEGIN");
    EXPECT_EQ(look.mdyText, "Y.MD");
    EXPECT_EQ(look.seqText, "STO+_");
    view.lblSeq.clear();
    EXPECT_TRUE(DecidePanelLook(view).lblSequence) << "an empty sequence stays shown, blank";
}

TEST(PanelLook, DisplayTextAndMemoryPanel) {
    PanelView view = On();
    view.dspLine = " 12.50";
    view.winMem = true;
    PanelLook look = DecidePanelLook(view);
    EXPECT_TRUE(look.drawDisplayText);
    EXPECT_EQ(look.displayText, " 12.50");
    EXPECT_TRUE(look.refreshMemory);

    view.prgRun = true; // the run draws the display itself
    look = DecidePanelLook(view);
    EXPECT_TRUE(look.display);
    EXPECT_FALSE(look.drawDisplayText);

    view.off = true; // off: nothing redrawn, the memory panel left alone
    look = DecidePanelLook(view);
    EXPECT_FALSE(look.on);
    EXPECT_FALSE(look.drawDisplayText);
    EXPECT_FALSE(look.refreshMemory);
}

TEST(PanelLook, DisplayColourPerBrightness) {
    struct Case {
        int64_t brightness;
        Rgb colour;
    };
    // RGB(210, 230, 180) x (0.5 + 0.5 b / 9), each channel truncated.
    const Case cases[] = {
        {0, {105, 115, 90}},  {1, {116, 127, 100}}, {2, {128, 140, 110}}, {3, {140, 153, 120}},
        {4, {151, 166, 130}}, {5, {163, 178, 140}}, {6, {174, 191, 150}}, {7, {186, 204, 160}},
        {8, {198, 217, 170}}, {9, {210, 230, 180}},
    };
    for (const Case& c : cases) {
        PanelView view = On();
        view.brightness = c.brightness;
        EXPECT_EQ(DecidePanelLook(view).color, c.colour) << "brightness " << c.brightness;
        view.off = true;
        EXPECT_EQ(DecidePanelLook(view).color, (Rgb{105, 115, 90})) << "off at brightness " << c.brightness;
    }
}

TEST(PanelLook, KeyFaces) {
    struct Case {
        const char* rule;
        int code;
        const char* lastFn;
        bool down;
        KeyLook look;
    };
    // clang-format off
    const Case cases[] = {
        {"g pending: a key shows its g face",   36, "43",    false, {true,  false, false}},
        {"g pending: the g key too",            43, "43",    false, {true,  false, false}},
        {"g pending: not the f key",            42, "43",    false, {false, false, false}},
        {"f pending: the f key is lit over",    42, "42",    false, {false, true,  false}},
        {"f pending: other keys stay normal",   36, "42",    false, {false, false, false}},
        {"RCL g lights nothing",                36, "45|43", false, {false, false, false}},
        {"GTO lights nothing",                  43, "43|33", false, {false, false, false}},
        {"f SST lights nothing",                42, "42|32", false, {false, false, false}},
        {"held while g is pending",             35, "43",    true,  {true,  false, true}},
        {"held with nothing pending",           0,  "",      true,  {false, false, true}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(DecideKeyLook(c.code, c.lastFn, c.down), c.look) << c.rule;
}

} // namespace
