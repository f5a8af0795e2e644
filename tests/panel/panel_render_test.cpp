// Renders the whole panel offscreen at three scales and writes each as a PNG
// for a person to look at (the folder is printed; Q7N_RENDER_DIR overrides it).
#include "support/engine_fixture.h"

#include <QDir>
#include <QImage>

#include <iostream>

#include "finance/tvm_brain.h"
#include "panel/calc_container.h"

namespace {

class PanelRender : public EngineTest {};

QString RenderFolder() {
    const QByteArray chosen = qgetenv("Q7N_RENDER_DIR");
    const QString folder = chosen.isEmpty() ? QDir::temp().filePath(QStringLiteral("q7n-panel-renders"))
                                            : QString::fromLocal8Bit(chosen);
    QDir().mkpath(folder);
    return folder;
}

TEST_F(PanelRender, WholePanelAtThreeScales) {
    const QString folder = RenderFolder();
    for (const double scale : {0.25, 0.3, 1.0}) {
        Gui::CalcContainer panel;
        Global_Variables::objCalc = &panel;
        Global_Variables::scrScale = scale;
        Calculator::Stk[1] = -1234.5;
        Calculator::EndOfEditing();
        Calculator::LastFn = "43";
        Calculator::Fin->Begin = true;
        panel.resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
        panel.UpdateLayout();
        panel.Event_Open();
        panel.UpdateDisplay();
        panel.Key(12)->down = true;
        const QImage image = panel.grab().toImage();
        EXPECT_EQ(image.size(), QSize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale)));
        const QString path = QDir(folder).filePath(QStringLiteral("panel-%1.png").arg(scale));
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        std::cout << "panel render: " << path.toStdString() << "\n";
        // The display window shows the display colour (brightness 9).
        const QColor display =
            image.pixelColor(static_cast<int>(1100 * scale), static_cast<int>(260 * scale));
        EXPECT_EQ(display, QColor(210, 230, 180)) << scale;
        Calculator::LastFn.clear();
        Global_Variables::objCalc = &calc;
    }
}

} // namespace
