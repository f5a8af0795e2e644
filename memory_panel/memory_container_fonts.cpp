// The memory panel's fonts: the captions' and the lists', brought down to
// the room the panel's width gives them.
#include "memory_container.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStyle>
#include <QTableView>

#include "memory_design.h"
#include "memory_list_model.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/readable_text.h"

namespace Gui {

using MemoryEdits::List;

namespace {

// The program list's keystroke column: the system font, spelled out in full,
// since the list's own font is Courier.
QFont KeysFont() {
    return FittedFonts::Whole(QGuiApplication::font());
}

// The program list's code column, at the list's size.
QFont CodeFont() {
    QFont code(QStringLiteral("Courier New"));
    code.setStyleHint(QFont::Monospace);
    return code;
}

// The widest text each column shows: the row names, "Logic Mode ->", and a
// value or a program line with every digit the panel shows.
QStringList WidestTexts(List list, size_t column) {
    const QString value = kDesignValue;
    switch (list) {
    case List::Stack:
        return column == 0 ? QStringList{QStringLiteral("X\u2191"), QStringLiteral("Lst")}
                           : QStringList{value};
    case List::Financial:
        return column == 0 ? QStringList{QStringLiteral("PMT"), QStringLiteral("i%")}
                           : QStringList{value + QStringLiteral("%")};
    case List::Registers:
        return column == 1 ? QStringList{value} : QStringList{QStringLiteral("99")};
    case List::Program:
        return column == 0 ? QStringList{QStringLiteral("Logic Mode ->")}
                           : QStringList{QStringLiteral("999,45,43, 31")};
    }
    return {};
}

// `font` brought down until every text shows whole in `room`, also in bold
// for a list with a bold row.
QFont FitCells(const QFont& font, const QStringList& texts, const QSizeF& room, bool boldToo,
               const QPaintDevice* device) {
    QFont fitted = ReadableText::FitFont(font, texts, room, device);
    if (boldToo) {
        QFont bold = fitted;
        bold.setBold(true);
        const QFont boldFitted = ReadableText::FitFont(bold, texts, room, device);
        if (boldFitted != bold) {
            fitted = boldFitted;
            fitted.setBold(font.bold());
        }
    }
    return fitted;
}

} // namespace

void MemoryContainer::FitFonts() {
    // Worked out afresh from the panel's font at each layout: the captions
    // take the size the panel's width leaves them, larger again when wider.
    const QFont base = font();
    QList<QWidget*> captions;
    QList<QFont> fittedCaptions;
    for (const CaptionDesign& caption : kCaptions) {
        auto* label = static_cast<QLabel*>(Control(caption.control));
        captions << label;
        fittedCaptions << ReadableText::FitFont(base, {label->text()}, QSizeF(label->size()), label);
    }
    FittedFonts::ApplySmallest(captions, fittedCaptions);

    // Every list draws in the system font at one size: the largest at which
    // the widest text of each fixed column shows whole, a cell's text
    // keeping the style's margin from each side and from the grid line, and
    // each row's texts within its 25 pixels (one of them grid). A column
    // that stretches with the panel shows a long value whole as far as the
    // width lets it, as it does at the desktop's usual font.
    QFont shared = base;
    for (const MemoryListDesign& design : kLists) {
        const QTableView* view = ListView(design.list);
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
        for (size_t column = 0; column < design.columns.size(); ++column) {
            const int width = design.columns[column].width;
            const QSizeF room(width == kStretch ? QWIDGETSIZE_MAX : width - margin, 24);
            shared = FitCells(shared, WidestTexts(design.list, column), room, design.boldRow >= 0, view);
        }
    }
    const bool fits = shared == base;
    for (const MemoryListDesign& design : kLists) {
        QTableView* view = ListView(design.list);
        if (design.list != List::Program) {
            const QFont wanted = fits ? base : shared;
            if (view->font() != wanted) {
                view->setFont(wanted);
            }
            continue;
        }
        // The program list's own font is Courier: its columns carry theirs.
        QFont keys = KeysFont();
        QFont code = CodeFont();
        if (!fits) {
            for (QFont* column : {&keys, &code}) {
                if (shared.pointSizeF() > 0) {
                    column->setPointSizeF(shared.pointSizeF());
                } else {
                    column->setPixelSize(shared.pixelSize());
                }
            }
        }
        MemoryListModel* model = Model(List::Program);
        if (keys != model->ColumnFont(0) || code != model->ColumnFont(1)) {
            model->SetColumnFont(0, keys);
            model->SetColumnFont(1, code);
            view->viewport()->update();
        }
    }
}

} // namespace Gui
