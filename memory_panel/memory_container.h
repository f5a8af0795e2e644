// The memory panel: the program, the stack, the financial registers and the
// storage registers in four lists under the calculator, refreshed with every
// redraw of the front panel and edited through a context menu on each list.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/frontend.h"
#include "memory_edits.h"
#include "memory_texts.h"

class QLabel;
class QTableView;

namespace Gui {

class MemoryListModel;
struct MemoryListDesign;
class MenuPresenter;
class MemoryFilePort;

// What the panel asks of the main window; each may be left empty.
struct MemoryPanelHooks {
    // Gives the keyboard focus back to the field that turns typed
    // characters into key presses, before a list's menu opens.
    std::function<void()> focusKeyInput;
    // Sets the check mark of View > Memory Content.
    std::function<void(bool)> checkMenuItem;
    // Reports a failure that ended a menu action (the text of the
    // exception); by default a message box that does not block.
    std::function<void(const QString&)> reportFailure;
};

class MemoryContainer : public QWidget, public ::MemoryContainer {
    Q_OBJECT

  public:
    explicit MemoryContainer(QWidget* parent = nullptr);
    ~MemoryContainer() override;

    // The one panel of the run, made on the first call. The main window that
    // embeds it becomes its parent and so its owner.
    static MemoryContainer* getInstance();

    // Run by the main window when it embeds the panel: paints the panes,
    // checks the menu item, makes the 1000 program and 100 register rows
    // and fills every list.
    void Event_Open();
    // Run when the main window closes: unchecks the menu item.
    void Event_Close();
    // Brings every cell up to date with the machine state; the lists redraw
    // only the cells that look different. Before the panel has opened there
    // are no program or register rows, and it does nothing.
    void UpdValues() override;
    // Places the panes, captions and lists for the panel's current width
    // and height.
    void UpdLayout();

    // The cell clicks; each returns true (the list applies no selection of
    // its own). Only the row is used.
    bool lbStk_CellClick(int row, int column = 0, int x = 0, int y = 0);
    bool lbFin_CellClick(int row, int column = 0, int x = 0, int y = 0);
    bool lbReg_CellClick(int row, int column = 0, int x = 0, int y = 0);
    bool lbPrg_CellClick(int row, int column = 0, int x = 0, int y = 0);

    void SetHooks(MemoryPanelHooks hooks);
    void SetMenuPresenter(std::unique_ptr<MenuPresenter> presenter);
    void SetFilePort(std::unique_ptr<MemoryFilePort> port);

    // The panel's controls by name.
    QWidget* bckReg() const { return Control(MemoryLayout::bckReg); }
    QWidget* bckStkFin() const { return Control(MemoryLayout::bckStkFin); }
    QWidget* bckPrg() const { return Control(MemoryLayout::bckPrg); }
    QTableView* lbReg() const { return ListView(MemoryEdits::List::Registers); }
    QTableView* lbPrg() const { return ListView(MemoryEdits::List::Program); }
    QTableView* lbFin() const { return ListView(MemoryEdits::List::Financial); }
    QTableView* lbStk() const { return ListView(MemoryEdits::List::Stack); }

    QTableView* ListView(MemoryEdits::List list) const;
    MemoryListModel* Model(MemoryEdits::List list) const;
    // The highlighted row of a list: the clicked row of the stack, financial
    // and register lists (-1 for none), the program pointer in the program
    // list.
    int HighlightedRow(MemoryEdits::List list) const;
    QWidget* Control(MemoryLayout::Control control) const;
    bool IsOpen() const { return opened_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the four lists.
    bool focusNextPrevChild(bool next) override;
    // The Menu key and Shift+F10 open the menu of the focused list's
    // current row.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CreateControls();
    // Names, tab order and focus for a screen reader and the keyboard.
    void MakeReachable();
    // Brings the texts up to date and hands the changed rows (or, after the
    // rows were made anew, every row) to the lists.
    void Fill(bool everyRow);
    QTableView* CreateList(const MemoryListDesign& design);
    QLabel* MakeCaption(const QString& text, const char* name);
    QTableView* MakeList(MemoryListModel* model, const char* name);
    // Brings the captions' and lists' fonts down to the boxes the panel's
    // width gives them, where the desktop's font would cut a text.
    void FitFonts();
    // The stack and financial lists' scroll bars and position for the
    // panel's height.
    void ShowCutLists();
    void ToggleHighlight(MemoryEdits::List list, int row);
    void OpenMenu(MemoryEdits::List list, int row);
    void Choose(MemoryEdits::List list, int row, const std::string& itemText);
    void RunFileAction(MemoryEdits::List list, MemoryEdits::Action action);
    void ReportFailure(const QString& text);

    static QPointer<MemoryContainer> MemObj;

    std::array<QWidget*, MemoryLayout::kControls> controls_{};
    std::array<MemoryListModel*, 4> models_{};
    std::array<QTableView*, 4> lists_{};
    std::array<int, 4> highlight_{-1, -1, -1, -1};
    MemoryPanelHooks hooks_;
    std::unique_ptr<MenuPresenter> presenter_;
    std::unique_ptr<MemoryFilePort> files_;
    MemoryTexts::PanelTexts texts_; // what the lists were last given
    // Where the menu that a press or a key asks for opens: at the press,
    // under the row for a key. Without either (a click handler called
    // alone) it opens at the pointer.
    std::optional<QPoint> menuAt_;
    bool opened_ = false;
};

} // namespace Gui
