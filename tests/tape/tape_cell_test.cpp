/*
 * Checks how a tape cell too narrow for its text shows it. Each case prints one row into a shown
 * 250-wide panel and waits until the chosen cell is in view. It then asks CellShown what that
 * cell's width lets it show, sends a tooltip request at the cell's centre, and compares the
 * tooltip's plain text with the whole text.
 */
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <memory>
#include <string>

#include "support/engine_fixture.h"
#include "support/rule_name.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tape_model.h"

namespace {

// One printed row and one of its cells; `column` 0 reads `keys`, any other column reads `display`.
struct CellCase {
    const char* rule;
    std::string keys;
    std::string display;
    int column;
    bool cut;       // too wide for its cell at the default size
    QString starts; // what the cell shows first
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeCellText : public EngineTest, public testing::WithParamInterface<CellCase> {
  protected:
    std::unique_ptr<Gui::TapeContainer> panel = std::make_unique<Gui::TapeContainer>();
};

// A cell too narrow for its text shows the text's start, where the first key
// stands, and gives the whole text as its tooltip; a cell that fits gives
// none.
TEST_P(TapeCellText, StartShownWholeTextAsTooltipWhenCut) {
    const CellCase& c = GetParam();
    panel->setGeometry(0, 0, 250, 500);
    panel->show();
    panel->PrintKey(c.keys, c.display);
    Gui::TapeList* list = panel->lbList();
    const QModelIndex index = list->model()->index(0, c.column);
    // visualRect only means something once the list has laid out the new row; measuring before
    // then would judge the cut against an empty rect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->rect().contains(list->visualRect(index)); }));
    const QString whole = QString::fromStdString(c.column == 0 ? c.keys : c.display);

    const QRect cell = list->visualRect(index);
    // The width given is the cell's less 6 pixels, and the case's `cut` is judged against that
    // width.
    const Gui::ShownCell shown = Gui::CellShown(list->fontMetrics(), whole, cell.width() - 6);
    EXPECT_EQ(shown.cut, c.cut);
    EXPECT_TRUE(shown.text.startsWith(c.starts)) << shown.text.toStdString();
    EXPECT_EQ(shown.text == whole, !c.cut);

    // A tooltip still showing from before would decide the visibility checks below on its own.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    if (c.cut) {
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
        QTextDocument tip;
        // The tip is parsed as HTML and read back as plain text, so the markup-like case passes
        // only if its brackets and ampersand come back as typed.
        tip.setHtml(QToolTip::text());
        EXPECT_EQ(tip.toPlainText(), whole);
    } else {
        EXPECT_FALSE(QToolTip::isVisible());
    }
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeCellText,
    testing::Values(CellCase{"a key that fits: whole, no tooltip", "[ + ]", " 3.00", 0, false, "[ + ]"},
                    CellCase{"a long keystroke text keeps its first key", "[ P/R ] -> PRGM ON", "", 0, true,
                             "[ P/R ]"},
                    CellCase{"a long display text keeps its start", "", " -1,234,567,890,123.45 and more", 1,
                             true, " -1,234,567"},
                    CellCase{"a cell's text that looks like markup is shown as it is",
                             "<b>[ f ]</b> &amp; [ CLEAR PRGM ] [ R/S ]", "", 0, true, "<b>[ f ]"}),
    NamedByRule{});

} // namespace
