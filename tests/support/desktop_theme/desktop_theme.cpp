// A style plug-in that does what a desktop theme does to a Qt program:
// gives it an application palette (and, with Q7N_THEME_FONT_PT, an
// application font of that many points) over the Fusion style. For looking
// at the program as users of such desktops see it:
//   QT_PLUGIN_PATH=<build>/tests/plugins q7n-classic -style q7n-dark
// with q7n-light (Qt's own palette), q7n-dark or q7n-contrast.
#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStylePlugin>

#include "desktop_palettes.h"

namespace {

using DesktopPalettes::Theme;

class ThemeStyle final : public QProxyStyle {
  public:
    explicit ThemeStyle(Theme theme)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), palette_(DesktopPalettes::Of(theme)) {
    }

    QPalette standardPalette() const override { return palette_; }

    // The application's palette is the style's, polished: the theme's.
    void polish(QPalette& palette) override { palette = palette_; }

    void polish(QApplication* application) override {
        QProxyStyle::polish(application);
        bool ok = false;
        const double points = qEnvironmentVariable("Q7N_THEME_FONT_PT").toDouble(&ok);
        if (ok && points > 0) {
            QFont font = QApplication::font();
            font.setPointSizeF(points);
            QApplication::setFont(font);
        }
    }

    using QProxyStyle::polish;

  private:
    QPalette palette_;
};

} // namespace

class DesktopThemePlugin final : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "desktop_theme.json")

  public:
    QStyle* create(const QString& key) override {
        for (Theme theme : {Theme::Light, Theme::Dark, Theme::HighContrast}) {
            if (key.compare(QStringLiteral("q7n-") + DesktopPalettes::NameOf(theme), Qt::CaseInsensitive) ==
                0)
                return new ThemeStyle(theme);
        }
        return nullptr;
    }
};

#include "desktop_theme.moc"
