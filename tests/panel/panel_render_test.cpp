// Renders the whole panel offscreen at three scales and writes each as a PNG
// for a person to look at (the folder is printed; Q7N_RENDER_DIR overrides it).
#include "support/engine_fixture.h"

#include <QDir>
#include <QImage>

#include <iostream>

#include "engine/tvm_brain.h"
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

struct Scene {
    const char* name;
    double scale;
    int digits;
    const char* lastFn; // the prefix pending
    int heldKey;        // a key held down, or -1
    bool off = false;
};

// The three scales as the calculator starts, then the f keyboard over 16
// digits, the g faces with a key held, and the calculator switched off.
const Scene kScenes[] = {
    {"panel-0.25", 0.25, 10, "", -1},
    {"panel-0.3", 0.3, 10, "", -1},
    {"panel-1", 1.0, 10, "", -1},
    {"panel-0.3-f-16digits", 0.3, 16, "42", -1},
    {"panel-0.5-g-held", 0.5, 10, "43", 12},
    {"panel-0.3-off", 0.3, 10, "", -1, true},
};

TEST_F(PanelRender, WholePanel) {
    const QString folder = RenderFolder();
    for (const Scene& scene : kScenes) {
        Gui::CalcContainer panel;
        Global_Variables::objCalc = &panel;
        Global_Variables::scrScale = scene.scale;
        Settings_Vars::nDigits = scene.digits;
        Calculator::Stk[1] = -1234.5;
        Calculator::EndOfEditing();
        Calculator::LastFn = scene.lastFn;
        Calculator::Fin->Begin = true;
        Global_Variables::bOFF = scene.off;
        const QSize size(static_cast<int>(2400 * scene.scale), static_cast<int>(1400 * scene.scale));
        panel.resize(size);
        panel.UpdateLayout();
        panel.Event_Open();
        panel.UpdateDisplay();
        if (scene.heldKey >= 0)
            panel.Key(scene.heldKey)->down = true;
        const QImage image = panel.grab().toImage();
        EXPECT_EQ(image.size(), size) << scene.name;
        const QString path = QDir(folder).filePath(QString::fromUtf8(scene.name) + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        std::cout << "panel render: " << path.toStdString() << "\n";
        // Inside the display, right of the text: the display colour
        // (brightness 9, dimmed while off) shows through the empty cells.
        const int x = static_cast<int>((90 + 100 * scene.digits) * scene.scale);
        const QColor colour = scene.off ? QColor(105, 115, 90) : QColor(210, 230, 180);
        EXPECT_EQ(image.pixelColor(x, static_cast<int>(200 * scene.scale)), colour) << scene.name;
        Global_Variables::objCalc = &calc;
        Global_Variables::bOFF = false;
    }
}

} // namespace
