#include "memory_container.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>

#include <utility>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "memory_design.h"
#include "memory_list_model.h"
#include "memory_list_view.h"
#include "memory_menu.h"

namespace Gui {

using MemoryEdits::List;
namespace Layout = MemoryLayout;

namespace {

const QColor kPanelBackground(70, 70, 70);
const QColor kCaptionText(250, 250, 250);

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

QColor Background() {
    const Rgb c = Global_Variables::colorBkgnd;
    return {c.r, c.g, c.b};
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
        model->SetSpokenForm(column, columnDesign.spoken);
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
    } else {
        // Far more rows than fit: a scroll bar shows there are more, and
        // the rows in view are whole, none cut mid-text at the bottom.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        static_cast<MemoryListView*>(view)->ShowWholeRows();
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
    // Cut shorter, each shows that it holds more with a scroll bar and, as
    // the other lists, only whole rows, and the stack list keeps X, the
    // number the display shows, in view with the rows above it that fit.
    const bool cut = height() < Layout::kDesignHeight;
    for (const MemoryListDesign& design : kLists) {
        if (design.wheelScrolls) {
            continue;
        }
        auto* view = static_cast<MemoryListView*>(ListView(design.list));
        view->ShowWholeRows(cut);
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
