#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "toolkit/on_screen.h"

namespace {

// A window moved off every screen (its screen has gone) stands on none,
// which is what brings it back; it is still fitted to a screen.
TEST(OnScreen, AWindowOffEveryScreenStandsOnNoneYetIsFittedToOne) {
    QScreen* main = QGuiApplication::primaryScreen();
    ASSERT_NE(main, nullptr);
    const QRect area = main->geometry();
    struct Case {
        const char* where;
        QPoint at;
        QScreen* standsOn;
    };
    const Case cases[] = {
        {"inside the screen", area.topLeft() + QPoint(10, 10), main},
        {"a third past its right edge", QPoint(area.right() - 200, area.top() + 10), main},
        {"its middle past that edge", QPoint(area.right() - 140, area.top() + 10), nullptr},
        {"far off it", area.bottomRight() + QPoint(5000, 5000), nullptr},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(QRect(c.at, QSize(300, 100)));
        EXPECT_EQ(OnScreen::StandsOn(&window), c.standsOn) << c.where;
        EXPECT_EQ(OnScreen::ScreenOf(&window), main) << c.where;
    }
    EXPECT_EQ(OnScreen::StandsOn(nullptr), nullptr);
}

} // namespace
