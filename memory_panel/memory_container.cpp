#include "memory_container.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include <exception>
#include <iterator>
#include <span>
#include <utility>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "memory_list_model.h"
#include "memory_menu.h"
#include "panel/clipboard_number.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/focus_cycle.h"
#include "toolkit/focus_frame.h"
#include "toolkit/readable_text.h"

namespace Gui {

using MemoryEdits::Action;
using MemoryEdits::List;
namespace Layout = MemoryLayout;

namespace {

const QColor kPanelBackground(70, 70, 70);
const QColor kCaptionText(250, 250, 250);
const QString kDesignValue = QStringLiteral("+8,888,888,888,888.000");

size_t At(List list) {
    return static_cast<size_t>(list);
}

// A pane: a filled rectangle with a one-pixel black border.
class PaneRect final : public QWidget {
  public:
    explicit PaneRect(QWidget* parent) : QWidget(parent) {}
    void SetFill(const QColor& fill) {
        fill_ = fill;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    QColor fill_ = Qt::white;
};

// A list of the panel. Qt's table view repaints a block of cells through a
// rectangle one pixel wider and taller than the block, which reaches into
// the first pixels of the next row and column. Where that strip meets
// another repaint in the same paint, the view draws the grid line across
// it with no length, which draws nothing: the background shows through the
// grid there until the whole list is painted again. Each cell of a block is
// repainted alone, through its own rectangle, as a single cell always is.
class MemoryListView final : public QTableView {
  public:
    explicit MemoryListView(QWidget* parent) : QTableView(parent) { FocusFrame::FollowFocus(this); }

    // Keeps `row` (-1: none) at the bottom of the view, or as low as the
    // view lets it stand, whenever the view is resized.
    void KeepInView(int row) {
        kept_ = row;
        ScrollToKept();
    }

    // Where on the screen the mouse was last pressed in the list: a press
    // on a cell opens its menu there.
    QPoint PressedAt() const { return pressedAt_; }

    // Where on the screen a menu of `row` opened from the keyboard stands:
    // under the row, else (the row scrolled out of view) at `elsewhere`.
    QPoint UnderRow(int row, const QPoint& elsewhere) const {
        const QRect rect = visualRect(model()->index(row, 0));
        if (!viewport()->rect().intersects(rect)) {
            return elsewhere;
        }
        return viewport()->mapToGlobal(QPoint(viewport()->width() / 4, rect.bottom()));
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        ScrollToKept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressedAt_ = event->globalPosition().toPoint();
        QTableView::mousePressEvent(event);
    }

    // The focus, which only the keyboard gives a list, shows as a frame and
    // an outline round the current row.
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        if (!hasFocus()) {
            return;
        }
        QPainter painter(viewport());
        const QModelIndex current = currentIndex();
        QRect row;
        if (current.isValid()) {
            row = visualRect(model()->index(current.row(), 0))
                      .united(visualRect(model()->index(current.row(), model()->columnCount() - 1)));
        }
        const Rgb fill = Global_Variables::colorDsp;
        FocusFrame::Draw(painter, viewport()->rect(), row, QColor(fill.r, fill.g, fill.b), palette());
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        viewport()->update();
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        if (topLeft == bottomRight || !topLeft.isValid() || topLeft.parent() != bottomRight.parent()) {
            QTableView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        const QModelIndex parent = topLeft.parent();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                const QModelIndex cell = model()->index(row, column, parent);
                QTableView::dataChanged(cell, cell, roles);
            }
        }
    }

  private:
    void ScrollToKept() {
        if (kept_ >= 0 && kept_ < model()->rowCount()) {
            scrollTo(model()->index(kept_, 0), QAbstractItemView::PositionAtBottom);
        }
    }

    int kept_ = -1;
    QPoint pressedAt_;
};

QColor Background() {
    const Rgb c = Global_Variables::colorBkgnd;
    return {c.r, c.g, c.b};
}

struct PaneDesign {
    Layout::Control control;
    const char* name;
};

constexpr PaneDesign kPanes[] = {
    {Layout::bckReg, "bckReg"},
    {Layout::bckStkFin, "bckStkFin"},
    {Layout::bckPrg, "bckPrg"},
};

struct CaptionDesign {
    Layout::Control control;
    const char* name;
    const char* text;
};

constexpr CaptionDesign kCaptions[] = {
    {Layout::stxStoRegs, "stxStoRegs", "Storage Registers"},
    {Layout::stxPrgMem, "stxPrgMem", "Program Memory"},
    {Layout::stxStack, "stxStack", "Stack Registers"},
    {Layout::stxFinancial, "stxFinancial", "Financial Registers"},
};

// A column's fixed width in pixels, or kStretch: it takes up any change of
// the list's width.
constexpr int kStretch = 0;

struct ColumnDesign {
    int width;
    Qt::Alignment alignment;
};

constexpr ColumnDesign kRegisterColumns[] = {
    {30, Qt::AlignHCenter}, {kStretch, Qt::AlignHCenter}, {30, Qt::AlignHCenter}};
constexpr ColumnDesign kProgramColumns[] = {{100, Qt::AlignHCenter}, {kStretch, Qt::AlignLeft}};
constexpr ColumnDesign kValueColumns[] = {{45, Qt::AlignHCenter}, {kStretch, Qt::AlignRight}};

constexpr const char* kStackRowNames[] = {"T", "Z", "Y", "X", "Lst"};
constexpr const char* kFinancialRowNames[] = {"n", "i%", "PV", "PMT", "FV"};
static_assert(std::size(kStackRowNames) == MemoryTexts::kStackRows);
static_assert(std::size(kFinancialRowNames) == MemoryTexts::kFinancialRows);

} // namespace

struct MemoryListDesign {
    List list;
    Layout::Control control;
    const char* name;
    std::span<const ColumnDesign> columns; // left to right
    int boldRow;                           // -1: none
    // The rows shown before the panel opens, each with its name and the
    // widest value; a list without names has no rows until then.
    std::span<const char* const> rowNames;
    bool wheelScrolls;
    bool (MemoryContainer::*click)(int row, int column, int x, int y);
};

namespace {

constexpr std::span<const char* const> kNoRowNames;

constexpr MemoryListDesign kLists[] = {
    {List::Registers, Layout::lbReg, "lbReg", kRegisterColumns, -1, kNoRowNames, true,
     &MemoryContainer::lbReg_CellClick},
    {List::Program, Layout::lbPrg, "lbPrg", kProgramColumns, -1, kNoRowNames, true,
     &MemoryContainer::lbPrg_CellClick},
    // The stack and financial lists show every row at the panel's design
    // height: the wheel scrolls them only where the panel is less high.
    {List::Financial, Layout::lbFin, "lbFin", kValueColumns, -1, kFinancialRowNames, false,
     &MemoryContainer::lbFin_CellClick},
    // X in bold.
    {List::Stack, Layout::lbStk, "lbStk", kValueColumns, 3, kStackRowNames, false,
     &MemoryContainer::lbStk_CellClick},
};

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

template <class Design, size_t N> const Design* Find(const Design (&designs)[N], Layout::Control control) {
    for (const Design& design : designs) {
        if (design.control == control) {
            return &design;
        }
    }
    return nullptr;
}

} // namespace

QPointer<MemoryContainer> MemoryContainer::MemObj;

MemoryContainer::MemoryContainer(QWidget* parent)
    : QWidget(parent), presenter_(std::make_unique<PopupMenuPresenter>()),
      files_(std::make_unique<FileActionsPort>()) {
    setObjectName(QStringLiteral("MemoryContainer"));
    resize(Layout::kDesignWidth, Layout::kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, kPanelBackground);
    setPalette(own);
    CreateControls();
    MakeReachable();
    UpdLayout();
    hide();
}

MemoryContainer::~MemoryContainer() {
    if (Global_Variables::objMem == this) {
        Global_Variables::objMem = &Frontend::NullMem();
    }
}

MemoryContainer* MemoryContainer::getInstance() {
    if (MemObj.isNull()) {
        MemObj = new MemoryContainer();
    }
    return MemObj.data();
}

void MemoryContainer::CreateControls() {
    // In the order of Layout::Control, so the panes lie beneath every caption
    // and list.
    for (int c = 0; c < Layout::kControls; ++c) {
        const auto control = static_cast<Layout::Control>(c);
        QWidget*& made = controls_[static_cast<size_t>(c)];
        if (const MemoryListDesign* list = Find(kLists, control)) {
            made = CreateList(*list);
        } else if (const CaptionDesign* caption = Find(kCaptions, control)) {
            made = MakeCaption(QString::fromUtf8(caption->text), caption->name);
        } else {
            made = new PaneRect(this);
            made->setObjectName(QString::fromLatin1(Find(kPanes, control)->name));
        }
    }

    // The program list draws its keystroke column in the system font and its
    // code column in a fixed-pitch one (FitFonts gives both).
    ListView(List::Program)->setFont(QFont(QStringLiteral("Courier")));
}

void MemoryContainer::MakeReachable() {
    // Each list named by its caption, its columns by what they hold.
    struct Named {
        List list;
        Layout::Control caption;
        QStringList columns;
    };
    const Named named[] = {
        {List::Program, Layout::stxPrgMem, {QStringLiteral("Keys"), QStringLiteral("Codes")}},
        {List::Stack, Layout::stxStack, {QStringLiteral("Register"), QStringLiteral("Value")}},
        {List::Financial, Layout::stxFinancial, {QStringLiteral("Register"), QStringLiteral("Value")}},
        {List::Registers,
         Layout::stxStoRegs,
         {QStringLiteral("Register"), QStringLiteral("Value"), QStringLiteral("Count")}},
    };
    QList<QWidget*> order;
    for (const Named& each : named) {
        QTableView* view = ListView(each.list);
        auto* caption = static_cast<QLabel*>(Control(each.caption));
        view->setAccessibleName(caption->text());
        caption->setBuddy(view);
        Model(each.list)->SetHeaders(each.columns);
        // Reached by the keyboard's way into the panel, never by a click,
        // which leaves the keys with the calculator; Tab goes from list to
        // list, left to right, and the arrows from row to row.
        view->setFocusPolicy(Qt::TabFocus);
        view->setTabKeyNavigation(false);
        order.append(view);
    }
    FocusCycle::SetOrder(this, order);
}

bool MemoryContainer::focusNextPrevChild(bool next) {
    return FocusCycle::Move(this, next);
}

void MemoryContainer::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key or Shift+F10 in a list: the menu of its current row, as
    // a click on it would open it, the highlight shown while it is open.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QWidget::contextMenuEvent(event);
        return;
    }
    for (const MemoryListDesign& design : kLists) {
        QTableView* view = ListView(design.list);
        if (!view->hasFocus()) {
            continue;
        }
        event->accept();
        const QModelIndex current = view->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        if (row >= Model(design.list)->rowCount()) {
            return;
        }
        menuAt_ = static_cast<MemoryListView*>(view)->UnderRow(row, event->globalPos());
        if (design.list == List::Program) {
            if (row != Calculator::prgLine) {
                lbPrg_CellClick(row);
            } else {
                OpenMenu(List::Program, row);
            }
        } else {
            highlight_[At(design.list)] = -1;
            ToggleHighlight(design.list, row);
        }
        menuAt_.reset();
        return;
    }
    QWidget::contextMenuEvent(event);
}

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

QTableView* MemoryContainer::CreateList(const MemoryListDesign& design) {
    const List list = design.list;
    auto* model = new MemoryListModel(
        static_cast<int>(design.columns.size()), [this, list] { return HighlightedRow(list); }, this);
    models_[At(list)] = model;
    QTableView* view = MakeList(model, design.name);
    lists_[At(list)] = view;

    for (int column = 0; column < static_cast<int>(design.columns.size()); ++column) {
        const ColumnDesign& columnDesign = design.columns[static_cast<size_t>(column)];
        QHeaderView* header = view->horizontalHeader();
        if (columnDesign.width == kStretch) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, columnDesign.width);
        }
        model->SetAlignment(column, columnDesign.alignment);
    }
    model->SetBoldRow(design.boldRow);

    // The design rows: a name in the first column, the widest value in the
    // second, until the panel opens.
    if (!design.rowNames.empty()) {
        model->ResetRows(static_cast<int>(design.rowNames.size()));
        for (int row = 0; row < static_cast<int>(design.rowNames.size()); ++row) {
            model->SetText(row, 0, QString::fromUtf8(design.rowNames[static_cast<size_t>(row)]));
            model->SetText(row, 1, kDesignValue);
        }
    }

    if (!design.wheelScrolls) {
        view->viewport()->installEventFilter(this);
    }
    connect(view, &QTableView::pressed, this, [this, view, click = design.click](const QModelIndex& index) {
        menuAt_ = static_cast<MemoryListView*>(view)->PressedAt();
        (this->*click)(index.row(), index.column(), 0, 0);
        menuAt_.reset();
    });
    return view;
}

QLabel* MemoryContainer::MakeCaption(const QString& text, const char* name) {
    auto* caption = new QLabel(text, this);
    caption->setObjectName(QString::fromLatin1(name));
    caption->setAlignment(Qt::AlignCenter);
    caption->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette colours = caption->palette();
    colours.setColor(QPalette::WindowText, kCaptionText);
    caption->setPalette(colours);
    return caption;
}

QTableView* MemoryContainer::MakeList(MemoryListModel* model, const char* name) {
    auto* view = new MemoryListView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(25);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setShowGrid(true);
    view->setGridStyle(Qt::SolidLine);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(false);
    view->setAutoScroll(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::Box);
    view->setLineWidth(1);
    // Numbers, program lines and register names read left to right on every
    // desktop: a right-to-left one would swap the columns and carry a minus
    // sign, a "%" or a line number's comma to the other end of its text.
    view->setLayoutDirection(Qt::LeftToRight);
    return view;
}

void MemoryContainer::Event_Open() {
    for (auto pane : {Layout::bckPrg, Layout::bckStkFin, Layout::bckReg}) {
        static_cast<PaneRect*>(controls_[pane])->SetFill(Background());
    }
    if (hooks_.checkMenuItem) {
        hooks_.checkMenuItem(true);
    }
    // Rows are made anew at every opening, so the lists never hold more
    // than one row per program line and per register.
    // Both program columns come from UpdValues below.
    Model(List::Program)->ResetRows(Calculator::kProgramLines);
    MemoryListModel* registers = Model(List::Registers);
    registers->ResetRows(Calculator::kRegisters);
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        registers->SetText(j, 0, QString::number(j));
    }
    opened_ = true;
    Fill(true);
}

void MemoryContainer::Event_Close() {
    if (hooks_.checkMenuItem) {
        hooks_.checkMenuItem(false);
    }
}

void MemoryContainer::UpdValues() {
    // A refresh of the front panel can come before the panel has opened
    // (the panel was shown when the application last quit); the opening
    // fills the lists anyway.
    if (opened_) {
        Fill(false);
    }
}

void MemoryContainer::Fill(bool everyRow) {
    const MemoryTexts::ChangedRows changed = MemoryTexts::Read(texts_);
    auto text = [](const std::string& s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };
    // Only the rows whose texts changed are handed over: making a QString
    // of every cell would cost as much as the rest of the refresh.
    const auto forEachRowToHandOver = [everyRow](const auto& rows, auto&& setRow) {
        for (size_t row = 0; row < rows.size(); ++row) {
            if (everyRow || rows[row]) {
                setRow(static_cast<int>(row), row);
            }
        }
    };

    MemoryListModel* stack = Model(List::Stack);
    forEachRowToHandOver(changed.stack, [&](int row, size_t at) {
        stack->SetText(row, 1, text(texts_.stack[at]));
        if (row == 3) {
            stack->SetText(row, 0, text(texts_.xLabel));
        }
    });
    MemoryListModel* financial = Model(List::Financial);
    forEachRowToHandOver(changed.financial,
                         [&](int row, size_t at) { financial->SetText(row, 1, text(texts_.financial[at])); });
    MemoryListModel* registers = Model(List::Registers);
    forEachRowToHandOver(changed.registers, [&](int row, size_t at) {
        registers->SetText(row, 1, text(texts_.registers[at]));
        registers->SetText(row, 2, text(texts_.counts[at]));
    });
    MemoryListModel* program = Model(List::Program);
    forEachRowToHandOver(changed.program, [&](int row, size_t at) {
        program->SetText(row, 0, text(texts_.programKeys[at]));
        program->SetText(row, 1, text(texts_.programCodes[at]));
    });

    for (MemoryListModel* model : models_) {
        model->CellsChanged();
    }
}

void MemoryContainer::UpdLayout() {
    const auto rects = Layout::Place(width(), height());
    for (int control = 0; control < Layout::kControls; ++control) {
        const Layout::Rect& r = rects[static_cast<size_t>(control)];
        controls_[static_cast<size_t>(control)]->setGeometry(r.left, r.top, r.width, r.height);
    }
    FitFonts();
    ShowCutLists();
}

void MemoryContainer::ShowCutLists() {
    // At the design height the stack and financial lists show every row.
    // Cut shorter, each shows that it holds more with a scroll bar, and the
    // stack list keeps X, the number the display shows, in view with the
    // rows above it that fit.
    const bool cut = height() < Layout::kDesignHeight;
    for (const MemoryListDesign& design : kLists) {
        if (design.wheelScrolls) {
            continue;
        }
        auto* view = static_cast<MemoryListView*>(ListView(design.list));
        view->setVerticalScrollBarPolicy(cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        view->KeepInView(cut ? design.boldRow : -1);
        if (!cut) {
            view->scrollToTop();
        }
    }
}

bool MemoryContainer::eventFilter(QObject* watched, QEvent* event) {
    // Cut to a panel less high than its design, every list scrolls.
    if (event->type() == QEvent::Wheel && height() >= Layout::kDesignHeight) {
        for (const MemoryListDesign& design : kLists) {
            if (!design.wheelScrolls && watched == ListView(design.list)->viewport()) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MemoryContainer::lbStk_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Stack, row);
    return true;
}

bool MemoryContainer::lbFin_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Financial, row);
    return true;
}

bool MemoryContainer::lbReg_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Registers, row);
    return true;
}

void MemoryContainer::ToggleHighlight(List list, int row) {
    int& highlighted = highlight_[At(list)];
    if (row == highlighted) {
        // A second click on the highlighted row only takes the highlight
        // away: no menu, no focus change, no refresh.
        highlighted = -1;
        Model(list)->CellsChanged();
        return;
    }
    highlighted = row;
    Model(list)->CellsChanged();
    OpenMenu(list, row);
}

bool MemoryContainer::lbPrg_CellClick(int row, int, int, int) {
    if (row == Calculator::prgLine || row < 0 || row >= Calculator::kProgramLines) {
        return true;
    }
    // The pointer moves before the menu opens, also under a running
    // program, whose next step then comes from the clicked line.
    Calculator::prgLine = row;
    if (Calculator::bPrgMode) {
        Calculator::DisplayPrg();
        Global_Variables::objCalc->DspNumber(Calculator::dspLine);
    }
    MemoryEdits::EndAction();
    Model(List::Program)->CellsChanged();
    OpenMenu(List::Program, row);
    return true;
}

void MemoryContainer::OpenMenu(List list, int row) {
    // A menu opened from the keyboard in the list gives the focus back to
    // the list when it closes; one opened by a click, to the calculator.
    if (hooks_.focusKeyInput && !ListView(list)->hasFocus()) {
        hooks_.focusKeyInput();
    }
    QPointer<MemoryContainer> self(this);
    presenter_->Present(this, MemoryEdits::MenuItems(list, Calculator::prgLine),
                        menuAt_.value_or(QCursor::pos()), [self, list, row](const std::string& itemText) {
                            if (self) {
                                self->Choose(list, row, itemText);
                            }
                        });
}

void MemoryContainer::Choose(List list, int row, const std::string& itemText) {
    // The menu has closed: everything is read from the machine state as it
    // is now, since a running program may have changed it meanwhile.
    try {
        const Action action = MemoryEdits::ActionOf(list, itemText);
        if (action == Action::LoadFile || action == Action::SaveFile) {
            RunFileAction(list, action);
            return;
        }
        std::string pasted;
        if (action == Action::Paste) {
            // A text cut one past the longest number is still refused as
            // too long, without converting megabytes first.
            pasted = QGuiApplication::clipboard()->text().left(Gui::kLongestNumberText + 1).toStdString();
        }
        const MemoryEdits::Outcome outcome = MemoryEdits::RunAction(list, action, row, pasted);
        if (outcome.clipboard) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(*outcome.clipboard));
        }
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("Unknown failure"));
    }
}

void MemoryContainer::RunFileAction(List list, Action action) {
    if (action == Action::LoadFile) {
        // Loading replaces what a running program works on. The load ends
        // number entry itself, and only when a file was loaded.
        MemoryEdits::StopRunningProgram();
        files_->MemoryLoad();
        Global_Variables::objCalc->UpdateDisplay();
        return;
    }
    files_->ShowSaveDialog(list);
    MemoryEdits::EndAction();
}

void MemoryContainer::ReportFailure(const QString& text) {
    if (hooks_.reportFailure) {
        hooks_.reportFailure(text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MemoryContainer::SetHooks(MemoryPanelHooks hooks) {
    hooks_ = std::move(hooks);
}

void MemoryContainer::SetMenuPresenter(std::unique_ptr<MenuPresenter> presenter) {
    presenter_ = std::move(presenter);
}

void MemoryContainer::SetFilePort(std::unique_ptr<MemoryFilePort> port) {
    files_ = std::move(port);
}

QTableView* MemoryContainer::ListView(List list) const {
    return lists_[At(list)];
}

MemoryListModel* MemoryContainer::Model(List list) const {
    return models_[At(list)];
}

int MemoryContainer::HighlightedRow(List list) const {
    if (list == List::Program) {
        return static_cast<int>(Calculator::prgLine);
    }
    return highlight_[At(list)];
}

QWidget* MemoryContainer::Control(Layout::Control control) const {
    return controls_[static_cast<size_t>(control)];
}

} // namespace Gui
