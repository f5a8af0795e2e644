// The application's one main window: the menu bar above the calculator
// area, with the tape panel at its right and the memory panel below it as
// the panel flags say, all sized from the scale and fitted to the screen.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

#include "layout.h"

class QAbstractNativeEventFilter;
class QScrollArea;
class QTimer;

namespace Shell {

class Hosted;
class PanelFocus;

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(Hosted& hosted);
    // Stops following the focus before the widgets go: their hiding moves
    // the focus, and nothing of this window may answer it then.
    ~MainWindow() override;

    // What a screen reader is told of the window's activation, from now
    // on: while a context menu is open, the menu is what is active, not the
    // window. The toolkit tells a reader the window was activated again as
    // the menu opens, which the reader says between the menu's items, and
    // after which it searches the whole window for the focus at the next
    // key. The menus of the menu bar are part of the window. Installed
    // once, before the window is made.
    static void TellActivationToReaders();

    // The opening: the scale held within 0.25..1, the window sized to the
    // calculator area and centred in the available area of the main screen,
    // the panels embedded and laid out.
    void Open();
    // Places the panels for the scale and the panel flags and sizes the
    // window to them, keeping its left and top edges, then moves it onto its
    // screen. Where the whole does not fit the screen's available area the
    // calculator is drawn smaller and the memory panel shorter (Layout::Fit);
    // Global_Variables::scrScale, the scale the user chose and the one
    // saved, stays as it is.
    void UpdateLayout();
    // Centres the window in the available area of the screen it stands on
    // (the size commands).
    void Centre();

    // From now on a close request closes the window: the application quits.
    void AllowClose() { closing_ = true; }

    // The size of the content under the menu bar (all of it, also where the
    // window shows only part of it).
    QSize ContentSize() const;
    // What the calculator is drawn at: Global_Variables::scrScale, or less
    // where the screen has no room for it.
    double ShownScale() const { return fitted_.scale; }
    // The widget that holds the calculator and the panels.
    QWidget* Content() const { return content_; }
    // The area available to windows of the screen the window stands on,
    // less what the window's frame and menu bar take beside the content.
    Layout::Area AvailableForContent() const;

  signals:
    void closeRequested();
    // Its window was destroyed by another program, not closed: nothing of
    // it can be shown again.
    void lost();
    void activated();
    // A resize by hand set a new scale.
    void scaleChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The layout for the scale and the panel flags, fitted to the screen
    // the window stands on.
    Layout::Fitted FitToScreen() const;
    void ApplyLayout(const Layout::Fitted& fitted);
    // The content laid out `whole`, the window sized to show `shown` of it.
    void ResizeContent(const Layout::Fitted& fitted);
    // Moves the window, never resizing it, so that it and its frame lie in
    // its screen's available area where they fit, the title bar on the
    // screen where they do not.
    void KeepOnScreen();
    // A window that stands on no screen (its screen has gone) laid out for
    // the main screen and centred there; the program's other windows left
    // on no screen brought to the screen it stands on.
    void ComeBackOnScreen();
    // Moves the window so that its own rectangle (the frame round it aside)
    // starts where `place` does.
    void MoveOwnTo(const Layout::Rect& place);
    // The layout of the calculator alone in `area` beside `frame`, which
    // the first placement centres.
    Layout::Fitted FitAlone(const Layout::Area& area, const Layout::Margins& frame) const;
    // The first placement made again with the frame the window manager has
    // put round the window (before it, the frame is not known).
    void CentreOpening();
    // The window manager frames the window only once it is shown, so the
    // frame is unknown when the window is first fitted and kept on the
    // screen: a frame that arrives or changes while the window still stands
    // where it was kept fits it (where the frame leaves less room) and keeps
    // it on the screen again. Once the user has moved it, it stays where it
    // is put until the next layout.
    void FollowFrame();
    int MenuHeight() const;
    int ScrollBarWidth() const;
    // How far a size the window system reports may be from the one asked
    // for and still be it: 1 pixel at a fractional pixel ratio, which
    // rounds sizes, else none.
    int SizeSlack() const;
    // How much longer than its room the content may be on a side and be
    // cut there without a scroll bar (Geometry::ScrolledIn).
    int FitSlack() const;
    // Typed keys always reach the calculator: whatever else takes the focus
    // in this window (the menu bar, once Escape has closed one of its menus)
    // gives it back to the keyboard capture as soon as no menu is open; the
    // menu bar that Alt alone gave the focus for its keys hands a typed
    // character on to it (PanelFocus).
    void KeepFocusOnCapture();
    void ReturnFocusSoon();

    Hosted& hosted_;
    // Scrolls the content only where even its least layout is larger than
    // the screen; elsewhere it shows all of it.
    QScrollArea* scroller_;
    QWidget* content_;
    // The content size in view the layout asked for last: a resize event of
    // that size is the layout's own and changes no scale.
    QSize laidOut_;
    Layout::Fitted fitted_;
    bool opened_ = false;
    bool closing_ = false;
    // The end of a burst of resizes: a size the layout asked for while the
    // window manager was resizing the window itself (a drag of its corner)
    // may have been refused, so the layout's size is asked for once more
    // when the resizes have stopped.
    QTimer* resized_ = nullptr;
    // Where KeepOnScreen last placed the window, while that still holds:
    // the frame it allowed for and where it left the window.
    struct Placed {
        Layout::Margins frame;
        QPoint at;
    };
    std::optional<Placed> placed_;
    // The size of the calculator alone that the window opened at, until it
    // is first shown framed or moved: its frame is centred in the main
    // screen's available area.
    std::optional<Layout::Size> opening_;
    // The keyboard's way into the side panels and back.
    PanelFocus* panelFocus_ = nullptr;
    // Watches the window system for the window's destruction (X11 only).
    std::unique_ptr<QAbstractNativeEventFilter> loss_;
};

} // namespace Shell
