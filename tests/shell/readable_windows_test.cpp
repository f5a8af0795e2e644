// Every window the program opens, as users of other desktops see it: each
// text reads against its background under the palettes desktop themes give
// (the toolkit's own, a dark one and a high-contrast one), and each text
// drawn in a box of fixed size shows whole in a larger desktop font.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <vector>

#include "desktop_palettes.h"
#include "engine/calculator.h"
#include "memory_files/wfiledata.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "shell/about_window.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "support/cell_font.h"
#include "support/rule_name.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tape_model.h"
#include "tape/tool_button.h"
#include "toolkit/note_box.h"
#include "toolkit/readable_text.h"

namespace {

using DesktopPalettes::Theme;
using MemoryEdits::List;

// One text (or one mark, such as a rule) of a window: what draws it, where,
// and how to take it away, so that what changes is the text alone.
struct Probe {
    QString name;
    QWidget* widget;
    QRect area; // in the widget
    QString text;
    QFont font;    // the font it is drawn in
    bool mark;     // a rule or a frame, not a text
    bool fixedBox; // drawn in a box of fixed design size
    std::function<void()> blank;
};

// The area as its window draws it: a text stands on whatever its parents
// paint under it (a frame's fill, a group box's shade), not on its own
// palette's colour.
QImage Shot(QWidget* widget, const QRect& area) {
    QWidget* window = widget->window();
    const QRect inWindow(widget->mapTo(window, area.topLeft()), area.size());
    return window->grab(inWindow).toImage().convertToFormat(QImage::Format_RGB32);
}

// What taking the probe's text away changes: the pixels of its glyphs. Their
// contrast is the largest between a glyph's pixel and the fill under it;
// their box is where the glyphs lie.
struct Ink {
    double contrast = 1.0;
    QRect box;
};

Ink InkOf(const Probe& probe) {
    const QImage before = Shot(probe.widget, probe.area);
    probe.blank();
    QApplication::processEvents();
    const QImage after = Shot(probe.widget, probe.area);
    Ink ink;
    for (int y = 0; y < before.height() && y < after.height(); ++y) {
        for (int x = 0; x < before.width() && x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ink.contrast = std::max(ink.contrast, ReadableText::Contrast(QColor(before.pixel(x, y)),
                                                                             QColor(after.pixel(x, y))));
                ink.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Where the glyphs of `text` lie when drawn with room to spare. The font is
// spelled out in full: what it leaves unset would come from the
// application's font here, and from the widget's where it is drawn.
QRect FreeInk(QFont font, const QString& text, const QWidget* like) {
    font.setFamily(font.family());
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF());
    } else {
        font.setPixelSize(font.pixelSize());
    }
    QImage image(QSize(3000, 400), QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(like->logicalDpiX() / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(like->logicalDpiY() / 0.0254 + 0.5));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // A button draws its mnemonic's mark as an underline.
        const int mnemonic = qobject_cast<const QAbstractButton*>(like) != nullptr ? Qt::TextShowMnemonic : 0;
        painter.drawText(image.rect(), Qt::AlignCenter | mnemonic, text);
    }

    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

using CellFonts::CellFont;

Probe Texted(const QString& name, QWidget* widget, const QString& text, std::function<void()> blank,
             bool fixedBox = true) {
    return {name, widget, widget->rect(), text, widget->font(), false, fixedBox, std::move(blank)};
}

Probe LabelProbe(const QString& name, QLabel* label) {
    return Texted(name, label, label->text(), [label] { label->setText(QString()); });
}

Probe ButtonProbe(const QString& name, QAbstractButton* button) {
    return Texted(name, button, button->text(), [button] { button->setText(QString()); });
}

class ReadableWindows : public ShellTest {
  protected:
    QPalette oldPalette;
    QFont oldFont;
    std::vector<QPointer<QWidget>> opened;

    void SetUp() override {
        oldPalette = QApplication::palette();
        oldFont = QApplication::font();
        ShellTest::SetUp();
    }

    void TearDown() override {
        for (const QPointer<QWidget>& window : opened) {
            delete window.data();
        }
        ShellTest::TearDown();
        QApplication::setPalette(oldPalette);
        QApplication::setFont(oldFont);
    }

    // The program as a user finds it after some work: both panels shown, a
    // negative number in X, a program, rows on the tape; then every window
    // it opens.
    void OpenEverything() {
        Put("Settings.txt", R"({"TRACE":true,"WTape":true,"WStkFin":true})");
        Put("Memory.txt", R"({"TYPE":"MEMORY","Stk-X":-2500.75,"Fin-PMT":-2500.75,"REG-00":-2500.75,)"
                          R"("PRG-001":"42|11"})");
        Put("PaperData.txt", "[ ENTER ]\t-2,500.75\n\t 12.00\n");
        Start();
        QApplication::processEvents();
        Shell::MainWindow* main = events->mainWindow();
        opened.emplace_back(Gui::GetSettingsWindow(main));
        opened.emplace_back(new Shell::WAbout(main));
        opened.emplace_back(WFileData::Instance());
        NoteBox::Show(main, QStringLiteral("Orvane-Q7N Classic"),
                      QStringLiteral("At least One data type should be selected"));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window) != nullptr) {
                opened.emplace_back(window);
            }
        }
        for (const QPointer<QWidget>& window : opened) {
            window->show();
        }
        QApplication::processEvents();
    }

    std::vector<Probe> Probes() {
        std::vector<Probe> probes;
        Shell::MainWindow* main = events->mainWindow();

        // The main window: the menu bar's titles, the tape and the memory panel.
        QMenuBar* bar = main->menuBar();
        probes.push_back({"menu bar titles", bar, bar->rect(), {}, bar->font(), false, false, [bar] {
                              for (QAction* action : bar->actions()) {
                                  action->setText(QString());
                              }
                          }});
        QWidget* tape = hosted->TapePanel();
        for (QLabel* label : tape->findChildren<QLabel*>()) {
            probes.push_back(LabelProbe("tape caption " + label->text(), label));
        }
        for (Gui::buToolMaster* button : tape->findChildren<Gui::buToolMaster*>()) {
            probes.push_back(
                Texted("tape button " + button->TitleNormal, button, button->TitleNormal, [button] {
                    button->TitleNormal.clear();
                    button->TitleSelected.clear();
                    button->update();
                }));
        }
        auto* list = tape->findChild<Gui::TapeList*>();
        auto* rows = qobject_cast<Gui::TapeModel*>(list->model());
        list->selectRow(1);
        for (int row : {0, 1}) {
            for (int column : {0, 1}) {
                const QModelIndex cell = rows->index(row, column);
                probes.push_back({QStringLiteral("tape row %1 column %2%3")
                                      .arg(row)
                                      .arg(column)
                                      .arg(row == 1 ? " (selected)" : ""),
                                  list->viewport(), list->visualRect(cell), cell.data().toString(),
                                  CellFont(list, cell), false, true, [list, rows, row, column] {
                                      TapeFile::Rows shown;
                                      for (std::size_t i = 0; i < rows->rows().size(); ++i) {
                                          TapeFile::Row at = rows->rows()[i];
                                          if (i == static_cast<std::size_t>(row))
                                              (column == 0 ? at.keys : at.display) = {};
                                          shown.push_back(at);
                                      }
                                      rows->SetRows(std::move(shown));
                                      list->selectRow(1);
                                  }});
            }
        }

        auto* memory = qobject_cast<Gui::MemoryContainer*>(hosted->MemoryPanel());
        for (QLabel* label : memory->findChildren<QLabel*>()) {
            probes.push_back(LabelProbe("memory caption " + label->text(), label));
        }
        const struct {
            List list;
            int row, column;
            const char* what;
        } cells[] = {
            {List::Financial, 3, 0, "financial name PMT"},        {List::Financial, 3, 1, "financial value"},
            {List::Stack, 3, 0, "stack name X (bold)"},           {List::Stack, 3, 1, "stack value X (bold)"},
            {List::Program, 0, 0, "program row 0 (highlighted)"}, {List::Program, 1, 1, "program line codes"},
            {List::Program, 1, 0, "program line keys"},           {List::Registers, 0, 1, "register value"},
        };
        for (const auto& c : cells) {
            QTableView* view = memory->ListView(c.list);
            Gui::MemoryListModel* model = memory->Model(c.list);
            const QModelIndex cell = model->index(c.row, c.column);
            probes.push_back({QString::fromLatin1(c.what), view->viewport(), view->visualRect(cell),
                              model->Text(c.row, c.column), CellFont(view, cell), false, true, [model, c] {
                                  model->SetText(c.row, c.column, QString());
                                  model->CellsChanged();
                              }});
        }

        // The settings window with the key editor.
        Gui::SettingsWindow* settings = Gui::GetSettingsWindow(main);
        for (QLabel* label : settings->findChildren<QLabel*>()) {
            probes.push_back(LabelProbe("settings label " + label->text(), label));
        }
        for (QComboBox* popup : settings->findChildren<QComboBox*>()) {
            probes.push_back(Texted("settings pop-up " + popup->objectName(), popup, popup->currentText(),
                                    [popup] { popup->setItemText(popup->currentIndex(), QString()); }));
        }
        for (QGroupBox* group : settings->findChildren<QGroupBox*>()) {
            // The title, above the group's first row.
            int band = group->height();
            for (const QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                band = std::min(band, control->y());
            }
            probes.push_back({"settings group " + group->title(), group, QRect(0, 0, group->width(), band),
                              group->title(), group->font(), false, true, [group] {
                                  // Drawn in the colour of what lies under it, the frame staying
                                  // where it is.
                                  QPalette hidden = group->palette();
                                  hidden.setColor(QPalette::WindowText, hidden.color(QPalette::Window));
                                  group->setPalette(hidden);
                              }});
        }
        for (QAbstractButton* button : settings->findChildren<QAbstractButton*>()) {
            probes.push_back(ButtonProbe("settings button " + button->text(), button));
        }
        Gui::KeyField* field = settings->kbdEquiv()->efT(0);
        probes.push_back(Texted("key field", field, field->text(), [field] { field->setText(QString()); }));
        Gui::KeyField* focused = settings->kbdEquiv()->efT(1);
        probes.push_back({"key field's focus frame",
                          focused,
                          focused->rect(),
                          {},
                          focused->font(),
                          true,
                          false,
                          [focused] {
                              focused->clearFocus();
                              focused->update();
                          }});

        // About, the data dialog of File > Save and a message box.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<Shell::WAbout*>(window)) {
                for (QLabel* label : about->findChildren<QLabel*>()) {
                    probes.push_back(LabelProbe("About " + label->text(), label));
                }
                for (QAbstractButton* button : about->findChildren<QAbstractButton*>()) {
                    probes.push_back(ButtonProbe("About button " + button->text(), button));
                }
            }
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                probes.push_back(Texted(
                    "message box text", text, text->text(), [text] { text->setText(QString()); }, false));
                for (QAbstractButton* button : box->buttons()) {
                    probes.push_back(Texted(
                        "message box button", button, button->text(),
                        [button] { button->setText(QString()); }, false));
                }
            }
        }
        WFileData* data = WFileData::Instance();
        for (QLabel* label : data->findChildren<QLabel*>()) {
            probes.push_back(LabelProbe("Save dialog " + label->text(), label));
        }
        for (QAbstractButton* button : data->findChildren<QAbstractButton*>()) {
            probes.push_back(ButtonProbe("Save dialog " + button->text(), button));
        }
        for (const char* name : {"Line1", "Line2", "Line3", "Line4"}) {
            auto* line = data->findChild<QWidget*>(QString::fromLatin1(name));
            probes.push_back({QString::fromLatin1("Save dialog rule ") + name,
                              data,
                              line->geometry(),
                              {},
                              data->font(),
                              true,
                              false,
                              [line] { line->hide(); }});
        }
        return probes;
    }
};

// ---- Contrast under each desktop palette ----

struct ThemeRow {
    const char* rule;
    Theme theme;
};

void PrintTo(const ThemeRow& row, std::ostream* os) {
    *os << row.rule;
}

const ThemeRow kThemes[] = {
    {"the toolkit's own palette", Theme::Light},
    {"a dark desktop theme", Theme::Dark},
    {"a high contrast desktop theme", Theme::HighContrast},
};

class WindowsUnderAPalette : public ReadableWindows, public testing::WithParamInterface<ThemeRow> {};

TEST_P(WindowsUnderAPalette, EveryTextReadsOnItsBackground) {
    QApplication::setPalette(DesktopPalettes::Of(GetParam().theme));
    OpenEverything();
    Gui::KeyField* focused = Gui::GetSettingsWindow(nullptr)->kbdEquiv()->efT(1);
    focused->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const std::vector<Probe> probes = Probes();
    ASSERT_GT(probes.size(), 60U);
    for (const Probe& probe : probes) {
        if (!probe.mark && probe.text.trimmed().isEmpty()) {
            continue;
        }
        const Ink ink = InkOf(probe);
        EXPECT_FALSE(ink.box.isEmpty()) << probe.name.toStdString() << ": nothing drawn";
        double least = probe.mark ? ReadableText::kMarkContrast : ReadableText::kTextContrast;
        if (probe.name == QStringLiteral("tape button Trace")) {
            // Lit: the design's white title on the green face of its own
            // picture, the same under any palette.
            least = 4.3;
        }
        EXPECT_GE(ink.contrast, least) << probe.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ReadableWindows, WindowsUnderAPalette, testing::ValuesIn(kThemes), NamedByRule{});

// ---- Whole in a larger desktop font ----

struct FontRow {
    const char* rule;
    double points; // 0: the toolkit's default
};

void PrintTo(const FontRow& row, std::ostream* os) {
    *os << row.rule;
}

const FontRow kFonts[] = {
    {"the toolkit's default font", 0},
    {"the default font at 144 dots per inch", 13.5},
    {"a 16 point application font", 16},
};

class WindowsInAFont : public ReadableWindows, public testing::WithParamInterface<FontRow> {};

TEST_P(WindowsInAFont, EveryTextInAFixedBoxShowsWhole) {
    if (GetParam().points > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(GetParam().points);
        QApplication::setFont(font);
    }
    OpenEverything();
    // Each pop-up shows its widest item.
    for (QComboBox* popup : Gui::GetSettingsWindow(nullptr)->findChildren<QComboBox*>()) {
        const QFontMetricsF metrics(popup->font(), popup);
        int widest = 0;
        for (int i = 1; i < popup->count(); ++i) {
            if (metrics.horizontalAdvance(popup->itemText(i)) >
                metrics.horizontalAdvance(popup->itemText(widest))) {
                widest = i;
            }
        }
        popup->setCurrentIndex(widest);
    }
    QApplication::processEvents();
    int checked = 0;
    for (const Probe& probe : Probes()) {
        if (probe.mark || !probe.fixedBox || probe.text.trimmed().isEmpty()) {
            continue;
        }
        const QRect free = FreeInk(probe.font, probe.text, probe.widget);
        const Ink ink = InkOf(probe);
        ++checked;
        EXPECT_LE(std::abs(ink.box.width() - free.width()), 1)
            << probe.name.toStdString() << ": " << ink.box.width() << " of " << free.width()
            << " pixels wide";
        EXPECT_LE(std::abs(ink.box.height() - free.height()), 1)
            << probe.name.toStdString() << ": " << ink.box.height() << " of " << free.height()
            << " pixels high";
    }
    EXPECT_GT(checked, 50);
}

// A group's title takes a band above its first row: the frame line under
// the title runs above that row, never through it. Looked for at the right
// of each group, past its title, where no control stands above the row.
TEST_P(WindowsInAFont, EachGroupsFrameLineRunsAboveItsFirstRow) {
    if (GetParam().points > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(GetParam().points);
        QApplication::setFont(font);
    }
    OpenEverything();
    const QList<QGroupBox*> groups = Gui::GetSettingsWindow(nullptr)->findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 5);
    for (QGroupBox* group : groups) {
        int band = group->height();
        for (const QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            band = std::min(band, control->y());
        }
        const QImage strip = Shot(group, QRect(group->width() - 20, 0, 1, band + 10));
        int line = -1;
        for (int y = 1; y < strip.height() && line < 0; ++y) {
            if (strip.pixel(0, y) != strip.pixel(0, 0)) {
                line = y;
            }
        }
        EXPECT_GE(line, 0) << group->title().toStdString() << ": no frame line";
        EXPECT_LT(line, band) << group->title().toStdString() << ": the frame line at " << line
                              << ", the first row at " << band;
    }
}

// A push button's caption keeps clear of its frame: 4 pixels at least from
// each edge of the button, its frame's pixel and 3 of the face (a 16 point
// "Cancel" filled its 80 x 20 button to a pixel).
TEST_P(WindowsInAFont, EveryButtonsCaptionKeepsClearOfItsFrame) {
    if (GetParam().points > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(GetParam().points);
        QApplication::setFont(font);
    }
    OpenEverything();
    QList<QPushButton*> buttons = Gui::GetSettingsWindow(nullptr)->findChildren<QPushButton*>();
    buttons << WFileData::Instance()->buOk() << WFileData::Instance()->buCancel();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* about = qobject_cast<Shell::WAbout*>(window)) {
            buttons << about->buClose();
        }
    }
    ASSERT_EQ(buttons.size(), 6);
    for (QPushButton* button : buttons) {
        const std::string name = button->text().toStdString();
        const Ink ink = InkOf(ButtonProbe(button->text(), button));
        ASSERT_FALSE(ink.box.isEmpty()) << name;
        const QString clear = QStringLiteral("%1 %2 %3 %4")
                                  .arg(ink.box.left())
                                  .arg(ink.box.top())
                                  .arg(button->width() - 1 - ink.box.right())
                                  .arg(button->height() - 1 - ink.box.bottom());
        EXPECT_GE(std::min({ink.box.left(), ink.box.top(), button->width() - 1 - ink.box.right(),
                            button->height() - 1 - ink.box.bottom()}),
                  4)
            << name << ": clear left, above, right, below " << clear.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ReadableWindows, WindowsInAFont, testing::ValuesIn(kFonts), NamedByRule{});

} // namespace
