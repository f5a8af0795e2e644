/*
 * Builds the palettes for the three desktop themes and gives the names that go with them. Light is
 * copied from a Fusion style that is created for the call and deleted afterwards. Dark and
 * HighContrast are written out role by role, and Build spreads each role over the Active, Inactive
 * and Disabled groups, so Active and Inactive match for every listed role. Roles that a table
 * leaves out keep the colours of a default-constructed QPalette. NameOf gives the lowercase suffix
 * that the style plug-in matches its keys against.
 */
#include "desktop_palettes.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace DesktopPalettes {

namespace {

struct Role {
    QPalette::ColorRole role;
    QColor active;   // also inactive
    QColor disabled; // invalid: as active
};

// Each role gets one colour for Active and Inactive. Disabled gets its own colour only when that
// colour is valid, so a {} entry falls back to the active one. For example, Dark's Window is
// 53,53,53 in all three groups.
QPalette Build(std::initializer_list<Role> roles) {
    QPalette palette;
    for (const Role& r : roles) {
        palette.setColor(QPalette::Active, r.role, r.active);
        palette.setColor(QPalette::Inactive, r.role, r.active);
        palette.setColor(QPalette::Disabled, r.role, r.disabled.isValid() ? r.disabled : r.active);
    }
    return palette;
}

} // namespace

QPalette Of(Theme theme) {
    switch (theme) {
    case Theme::Light: {
        // The unique_ptr deletes the temporary style once its palette has been copied out.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }
    case Theme::Dark:
        // Disabled text roles dim to 127,127,127, and the disabled highlight becomes 80,80,80.
        return Build({
            {QPalette::Window, QColor(53, 53, 53), {}},
            {QPalette::WindowText, QColor(255, 255, 255), QColor(127, 127, 127)},
            {QPalette::Base, QColor(42, 42, 42), QColor(53, 53, 53)},
            {QPalette::AlternateBase, QColor(66, 66, 66), {}},
            {QPalette::ToolTipBase, QColor(53, 53, 53), {}},
            {QPalette::ToolTipText, QColor(255, 255, 255), {}},
            {QPalette::PlaceholderText, QColor(160, 160, 160), {}},
            {QPalette::Text, QColor(255, 255, 255), QColor(127, 127, 127)},
            {QPalette::Button, QColor(53, 53, 53), {}},
            {QPalette::ButtonText, QColor(255, 255, 255), QColor(127, 127, 127)},
            {QPalette::BrightText, QColor(255, 0, 0), {}},
            {QPalette::Light, QColor(90, 90, 90), {}},
            {QPalette::Midlight, QColor(75, 75, 75), {}},
            {QPalette::Mid, QColor(45, 45, 45), {}},
            {QPalette::Dark, QColor(35, 35, 35), {}},
            {QPalette::Shadow, QColor(20, 20, 20), {}},
            {QPalette::Highlight, QColor(42, 130, 218), QColor(80, 80, 80)},
            {QPalette::HighlightedText, QColor(255, 255, 255), QColor(127, 127, 127)},
            {QPalette::Link, QColor(42, 130, 218), {}},
            {QPalette::LinkVisited, QColor(130, 80, 200), {}},
        });
    case Theme::HighContrast:
        // Disabled text roles turn 63,242,63 instead of grey, and Dark and Shadow are white here
        // rather than dark.
        return Build({
            {QPalette::Window, QColor(0, 0, 0), {}},
            {QPalette::WindowText, QColor(255, 255, 255), QColor(63, 242, 63)},
            {QPalette::Base, QColor(0, 0, 0), {}},
            {QPalette::AlternateBase, QColor(0, 0, 0), {}},
            {QPalette::ToolTipBase, QColor(0, 0, 0), {}},
            {QPalette::ToolTipText, QColor(255, 255, 255), {}},
            {QPalette::PlaceholderText, QColor(63, 242, 63), {}},
            {QPalette::Text, QColor(255, 255, 255), QColor(63, 242, 63)},
            {QPalette::Button, QColor(0, 0, 0), {}},
            {QPalette::ButtonText, QColor(255, 255, 255), QColor(63, 242, 63)},
            {QPalette::BrightText, QColor(255, 255, 0), {}},
            {QPalette::Light, QColor(255, 255, 255), {}},
            {QPalette::Midlight, QColor(200, 200, 200), {}},
            {QPalette::Mid, QColor(128, 128, 128), {}},
            {QPalette::Dark, QColor(255, 255, 255), {}},
            {QPalette::Shadow, QColor(255, 255, 255), {}},
            {QPalette::Highlight, QColor(26, 235, 255), QColor(0, 0, 0)},
            {QPalette::HighlightedText, QColor(0, 0, 0), QColor(63, 242, 63)},
            {QPalette::Link, QColor(255, 255, 0), {}},
            {QPalette::LinkVisited, QColor(255, 128, 255), {}},
        });
    }
    // Reached only for a value outside the three themes, which gets a default palette.
    return {};
}

QString NameOf(Theme theme) {
    switch (theme) {
    case Theme::Light:
        return QStringLiteral("light");
    case Theme::Dark:
        return QStringLiteral("dark");
    case Theme::HighContrast:
        return QStringLiteral("contrast");
    }
    // A value outside the three themes gets an empty name.
    return {};
}

} // namespace DesktopPalettes
