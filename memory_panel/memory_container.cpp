#include "memory_container.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTableView>

#include <exception>
#include <utility>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "memory_list_model.h"
#include "memory_menu.h"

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

QColor Background() {
    const Rgb c = Global_Variables::colorBkgnd;
    return {c.r, c.g, c.b};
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
    // Created in this order, so the panes lie beneath every caption and list.
    controls_[Layout::bckReg] = new PaneRect(this);
    controls_[Layout::bckStkFin] = new PaneRect(this);
    controls_[Layout::bckPrg] = new PaneRect(this);
    controls_[Layout::bckReg]->setObjectName(QStringLiteral("bckReg"));
    controls_[Layout::bckStkFin]->setObjectName(QStringLiteral("bckStkFin"));
    controls_[Layout::bckPrg]->setObjectName(QStringLiteral("bckPrg"));

    // Each list with its model, made where the list comes in the order.
    auto makeList = [this](List list, int columns, Layout::Control control, const char* name) {
        auto* model = new MemoryListModel(
            columns, [this, list] { return HighlightedRow(list); }, this);
        models_[At(list)] = model;
        lists_[At(list)] = MakeList(model, name);
        controls_[control] = lists_[At(list)];
    };
    makeList(List::Registers, 3, Layout::lbReg, "lbReg");
    controls_[Layout::stxStoRegs] = MakeCaption(QStringLiteral("Storage Registers"), "stxStoRegs");
    makeList(List::Program, 2, Layout::lbPrg, "lbPrg");
    controls_[Layout::stxPrgMem] = MakeCaption(QStringLiteral("Program Memory"), "stxPrgMem");
    controls_[Layout::stxStack] = MakeCaption(QStringLiteral("Stack Registers"), "stxStack");
    makeList(List::Financial, 2, Layout::lbFin, "lbFin");
    makeList(List::Stack, 2, Layout::lbStk, "lbStk");
    controls_[Layout::stxFinancial] = MakeCaption(QStringLiteral("Financial Registers"), "stxFinancial");

    // Fixed columns keep their width; the others take up any change.
    auto fixColumn = [](QTableView* view, int column, int width) {
        view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        view->horizontalHeader()->resizeSection(column, width);
    };
    QTableView* reg = ListView(List::Registers);
    fixColumn(reg, 0, 30);
    fixColumn(reg, 2, 30);
    reg->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fixColumn(ListView(List::Program), 0, 100);
    ListView(List::Program)->setFont(QFont(QStringLiteral("Courier")));
    for (List list : {List::Program, List::Financial, List::Stack}) {
        ListView(list)->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    fixColumn(ListView(List::Stack), 0, 45);
    fixColumn(ListView(List::Financial), 0, 45);

    // Alignments and weights; the program list draws its keystroke column in
    // the system font and its code column in a fixed-pitch one.
    MemoryListModel* stack = Model(List::Stack);
    stack->SetAlignment(1, Qt::AlignRight);
    stack->SetBoldRow(3);
    Model(List::Financial)->SetAlignment(1, Qt::AlignRight);
    MemoryListModel* program = Model(List::Program);
    program->SetAlignment(1, Qt::AlignLeft);
    // Spelled out in full: a cell's font only overrides what it sets, and
    // the list's own font is Courier.
    QFont keys = QGuiApplication::font();
    keys.setFamily(keys.family());
    if (keys.pointSizeF() > 0) {
        keys.setPointSizeF(keys.pointSizeF());
    } else {
        keys.setPixelSize(keys.pixelSize());
    }
    program->SetColumnFont(0, keys);
    QFont code(QStringLiteral("Courier New"));
    code.setStyleHint(QFont::Monospace);
    program->SetColumnFont(1, code);

    // The design rows of the stack and financial lists.
    static const char* const kStackLabels[] = {"T", "Z", "Y", "X", "Lst"};
    static const char* const kFinancialLabels[] = {"n", "i%", "PV", "PMT", "FV"};
    stack->ResetRows(MemoryTexts::kStackRows);
    Model(List::Financial)->ResetRows(MemoryTexts::kFinancialRows);
    for (int row = 0; row < 5; ++row) {
        stack->SetText(row, 0, QString::fromUtf8(kStackLabels[row]));
        stack->SetText(row, 1, kDesignValue);
        Model(List::Financial)->SetText(row, 0, QString::fromUtf8(kFinancialLabels[row]));
        Model(List::Financial)->SetText(row, 1, kDesignValue);
    }

    // The wheel never scrolls the stack and financial lists.
    ListView(List::Stack)->viewport()->installEventFilter(this);
    ListView(List::Financial)->viewport()->installEventFilter(this);

    connect(ListView(List::Stack), &QTableView::pressed, this,
            [this](const QModelIndex& index) { lbStk_CellClick(index.row(), index.column()); });
    connect(ListView(List::Financial), &QTableView::pressed, this,
            [this](const QModelIndex& index) { lbFin_CellClick(index.row(), index.column()); });
    connect(ListView(List::Registers), &QTableView::pressed, this,
            [this](const QModelIndex& index) { lbReg_CellClick(index.row(), index.column()); });
    connect(ListView(List::Program), &QTableView::pressed, this,
            [this](const QModelIndex& index) { lbPrg_CellClick(index.row(), index.column()); });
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
    auto* view = new QTableView(this);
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
    UpdValues();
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
    if (!opened_) {
        return;
    }
    MemoryTexts::Read(texts_);
    auto text = [](const std::string& s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };

    MemoryListModel* stack = Model(List::Stack);
    MemoryListModel* financial = Model(List::Financial);
    for (int row = 0; row < MemoryTexts::kStackRows; ++row) {
        stack->SetText(row, 1, text(texts_.stack[static_cast<size_t>(row)]));
        financial->SetText(row, 1, text(texts_.financial[static_cast<size_t>(row)]));
    }
    stack->SetText(3, 0, text(texts_.xLabel));

    MemoryListModel* registers = Model(List::Registers);
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        registers->SetText(j, 1, text(texts_.registers[static_cast<size_t>(j)]));
        registers->SetText(j, 2, text(texts_.counts[static_cast<size_t>(j)]));
    }

    MemoryListModel* program = Model(List::Program);
    for (int j = 0; j < Calculator::kProgramLines; ++j) {
        program->SetText(j, 0, text(texts_.programKeys[static_cast<size_t>(j)]));
        program->SetText(j, 1, text(texts_.programCodes[static_cast<size_t>(j)]));
    }

    for (MemoryListModel* model : models_) {
        model->CellsChanged();
    }
}

void MemoryContainer::UpdLayout() {
    const auto rects = Layout::Place(width());
    for (int control = 0; control < Layout::kControls; ++control) {
        const Layout::Rect& r = rects[static_cast<size_t>(control)];
        controls_[static_cast<size_t>(control)]->setGeometry(r.left, r.top, r.width, r.height);
    }
}

bool MemoryContainer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == ListView(List::Stack)->viewport() || watched == ListView(List::Financial)->viewport())) {
        return true;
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
    QWidget* viewport = ListView(list)->viewport();
    if (row == highlighted) {
        // A second click on the highlighted row only takes the highlight
        // away: no menu, no focus change, no refresh.
        highlighted = -1;
        viewport->update();
        return;
    }
    highlighted = row;
    viewport->update();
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
    ListView(List::Program)->viewport()->update();
    OpenMenu(List::Program, row);
    return true;
}

void MemoryContainer::OpenMenu(List list, int row) {
    if (hooks_.focusKeyInput) {
        hooks_.focusKeyInput();
    }
    QPointer<MemoryContainer> self(this);
    presenter_->Present(this, MemoryEdits::MenuItems(list, Calculator::prgLine),
                        [self, list, row](const std::string& itemText) {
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
            pasted = QGuiApplication::clipboard()->text().toStdString();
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
        // Loading replaces what a running program works on.
        MemoryEdits::StopRunningProgram();
        files_->MemoryLoad();
    } else {
        files_->ShowSaveDialog(list);
    }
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
