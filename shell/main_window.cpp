#include "main_window.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <limits>

#include <xcb/xproto.h>

#include "engine/global_variables.h"
#include "hosted.h"
#include "panel_focus.h"
#include "toolkit/on_screen.h"

namespace Shell {

namespace {

constexpr int kLeastWidth = 600;
constexpr int kLeastHeight = 338;
constexpr int kMostWidth = 4800;
constexpr int kMostHeight = 2700;
// A resize with no other after it for this long ends its burst.
constexpr int kResizedAfterMs = 250;

Layout::Rect FromQt(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

Layout::Size FromQt(const QSize& s) {
    return {s.width(), s.height()};
}

void Place(QWidget* panel, const Layout::Rect& rect) {
    panel->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

class WindowAccessible final : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (OwnWindowOpen())
            state.active = false;
        return state;
    }

    // A pop-up menu that a reader takes for a window of its own is open: a
    // context menu. A menu of the menu bar is read as part of the window,
    // which stays active.
    bool OwnWindowOpen() const {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return false;
        for (QAccessibleInterface* up = QAccessible::queryAccessibleInterface(popup); up != nullptr;
             up = up->parent()) {
            if (up->object() == widget())
                return false;
            if (up->role() == QAccessible::Application)
                break;
        }
        return true;
    }

    static QAccessibleInterface* Factory(const QString& className, QObject* object) {
        if (className == QLatin1String(MainWindow::staticMetaObject.className()))
            if (auto* window = qobject_cast<MainWindow*>(object))
                return new WindowAccessible(window);
        return nullptr;
    }
};

// The X window of `window` destroyed by another program (xdotool
// windowclose, a tool that cleans up windows): Qt goes on as if it were
// shown, and nothing of it can be shown again. Only a destruction brings
// this event: the window manager's close asks the program, and Qt, when it
// makes a window again, gives the widget its new one first.
class WindowLoss final : public QAbstractNativeEventFilter {
  public:
    explicit WindowLoss(MainWindow* window) : window_(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || window_ == nullptr) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
            return false;
        }
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        const WId own = window_->internalWinId();
        if (own != 0 && destroyed->window == own) {
            emit window_->lost();
        }
        return false;
    }

  private:
    QPointer<MainWindow> window_;
};

} // namespace

void MainWindow::TellActivationToReaders() {
    static const bool installed = (QAccessible::installFactory(&WindowAccessible::Factory), true);
    Q_UNUSED(installed);
}

MainWindow::MainWindow(Hosted& hosted)
    : hosted_(hosted), scroller_(new QScrollArea(this)), content_(new QWidget) {
    setWindowTitle(QString::fromStdString(Global_Variables::appName));
    setObjectName(QStringLiteral("MainWindow"));
    content_->setObjectName(QStringLiteral("content"));
    content_->setAutoFillBackground(true);
    QPalette palette = content_->palette();
    palette.setColor(QPalette::Window, QColor(50, 50, 50));
    content_->setPalette(palette);
    scroller_->setObjectName(QStringLiteral("scroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(content_); // sized by the layout, not by the scroller
    scroller_->setMinimumSize(kLeastWidth, kLeastHeight);
    scroller_->setMaximumSize(kMostWidth, kMostHeight);
    setCentralWidget(scroller_);
    resized_ = new QTimer(this);
    resized_->setSingleShot(true);
    resized_->setInterval(kResizedAfterMs);
    // A window left on no screen when its screen goes away comes back on
    // the main one; asked after the event, once the toolkit has given the
    // window its new screen.
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, &MainWindow::ComeBackOnScreen); });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        loss_ = std::make_unique<WindowLoss>(this);
        qApp->installNativeEventFilter(loss_.get());
    }
    connect(resized_, &QTimer::timeout, this, [this] {
        // The scale stands; only the window's size follows the layout again.
        // A window the window manager sizes itself is left as it is.
        if (!opened_ || isMaximized() || isFullScreen() || isMinimized())
            return;
        const QSize wanted(laidOut_.width(), laidOut_.height() + MenuHeight());
        QWindow* handle = windowHandle();
        // What the window system last reported, which a refused request
        // leaves as it was while the widget already took the size asked for.
        if (handle != nullptr &&
            !Layout::SameSize(FromQt(handle->geometry().size()), FromQt(wanted), SizeSlack())) {
            handle->resize(wanted);
        }
    });
}

int MainWindow::MenuHeight() const {
    const QMenuBar* bar = menuBar();
    if (bar == nullptr || bar->isNativeMenuBar()) {
        return 0;
    }
    const int width = std::max(scroller_->width(), kLeastWidth);
    const int forWidth = bar->heightForWidth(width);
    const int height = forWidth > 0 ? forWidth : bar->sizeHint().height();
    // The window's layout gives the bar no less than its minimum height.
    return std::max(height, bar->minimumHeight());
}

QSize MainWindow::ContentSize() const {
    return content_->size();
}

Layout::Area MainWindow::AvailableForContent() const {
    const QScreen* screen = OnScreen::ScreenOf(this);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The frame (title bar, borders) and the menu bar take room beside the content.
    const Layout::Margins frame = OnScreen::FrameOf(this);
    const int extraWidth = frame.left + frame.right;
    const int extraHeight = frame.top + frame.bottom + MenuHeight();
    return {area.left(), area.top(), area.width() - extraWidth, area.height() - extraHeight};
}

int MainWindow::ScrollBarWidth() const {
    return scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
}

int MainWindow::SizeSlack() const {
    const qreal ratio = devicePixelRatioF();
    return ratio == std::floor(ratio) ? 0 : 1;
}

int MainWindow::FitSlack() const {
    // The pixel a side that the frame is taken to be wider by at a
    // fractional ratio (Geometry::ForPixelRatio), on both sides.
    return 2 * SizeSlack();
}

void MainWindow::ResizeContent(const Layout::Fitted& fitted) {
    const Layout::Size whole = fitted.panels.window;
    const Layout::Size shown = fitted.shown;
    content_->resize(whole.width, whole.height);
    laidOut_ = QSize(shown.width, shown.height);
    // Scroll bars only where the layout itself is cut to the screen: at a
    // fractional pixel ratio the window system may give the window a pixel
    // less than the whole asked for (SizeSlack), and the fitting may cut a
    // pixel or two (FitSlack), which is no reason to scroll, nor to cover
    // the panels' edges with bars.
    const auto policy = [](bool cut) { return cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff; };
    scroller_->setHorizontalScrollBarPolicy(policy(fitted.across));
    scroller_->setVerticalScrollBarPolicy(policy(fitted.down));
    // A window cut to a screen smaller than the least layout may be smaller
    // than the least content.
    scroller_->setMinimumSize(std::min(kLeastWidth, shown.width), std::min(kLeastHeight, shown.height));
    resize(shown.width, shown.height + MenuHeight());
}

Layout::Fitted MainWindow::FitToScreen() const {
    const QScreen* screen = OnScreen::ScreenOf(this);
    const Layout::Size room =
        screen != nullptr ? Layout::Room(OnScreen::Available(screen), OnScreen::FrameOf(this), MenuHeight())
                          : Layout::Size{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    return Layout::Fit(room, Global_Variables::scrScale, Global_Variables::bWinTape,
                       Global_Variables::bWinMem, ScrollBarWidth(), FitSlack());
}

void MainWindow::Open() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    Global_Variables::scrScale = Layout::Clamped(Global_Variables::scrScale);
    // While the calculator is off its menus are hidden: the bar keeps the
    // height it has with them, so that the panels under it stay where they
    // are and the window keeps its size, with no bare band below them.
    if (QMenuBar* bar = menuBar(); !bar->isNativeMenuBar()) {
        bar->setMinimumHeight(MenuHeight());
    }
    // Centred as the calculator alone, as large as the screen lets it be.
    const Layout::Fitted calcOnly = FitAlone(FromQt(area), OnScreen::FrameOf(this));
    ResizeContent(calcOnly);
    // The frame is not known before the window manager has framed the
    // window, once shown: the window is centred again then (FollowFrame).
    opening_ = Layout::Size{width(), height()};
    const Layout::Rect place = Layout::OpeningPlace(FromQt(area), OnScreen::FrameOf(this), *opening_);
    MoveOwnTo(place);
    hosted_.CalcPanel()->setParent(content_);
    QWidget* capture = hosted_.KeyCapture();
    capture->setParent(content_);
    // Out of sight above the content, yet able to hold the focus.
    capture->setGeometry(0, -50, 80, 22);
    capture->show();
    hosted_.CalcPanel()->show();
    // The tape and memory panels that the layout shows are made there.
    hosted_.OpenPanels(content_);
    opened_ = true;
    UpdateLayout();
    capture->setFocus();
    KeepFocusOnCapture();
}

MainWindow::~MainWindow() {
    if (loss_) {
        qApp->removeNativeEventFilter(loss_.get());
    }
    delete panelFocus_;
    panelFocus_ = nullptr;
}

void MainWindow::KeepFocusOnCapture() {
    panelFocus_ = new PanelFocus(this, {[this] { return hosted_.KeyCapture(); },
                                        [this] {
                                            QList<QWidget*> panels;
                                            if (hosted_.TapePanelMade())
                                                panels.append(hosted_.TapePanel());
                                            if (hosted_.MemoryPanelMade())
                                                panels.append(hosted_.MemoryPanel());
                                            return panels;
                                        },
                                        [this] { hosted_.OpenDisplayMenu(); }});
    // A side panel's control keeps the focus the keyboard gave it.
    connect(panelFocus_, &PanelFocus::strayed, this, &MainWindow::ReturnFocusSoon);
    if (QMenuBar* bar = menuBar()) {
        for (QMenu* menu : bar->findChildren<QMenu*>()) {
            connect(menu, &QMenu::aboutToHide, this, &MainWindow::ReturnFocusSoon);
        }
    }
}

void MainWindow::ReturnFocusSoon() {
    // After the event under way: a menu closing with Escape hands the menu
    // bar the focus only after it has hidden.
    QTimer::singleShot(0, this, [this] {
        // Given while another window is active, the focus waits in this
        // window until it is active again.
        QWidget* capture = hosted_.KeyCapture();
        if (capture == nullptr || QApplication::activePopupWidget() != nullptr || focusWidget() == capture) {
            return;
        }
        capture->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::UpdateLayout() {
    ApplyLayout(FitToScreen());
    KeepOnScreen();
}

void MainWindow::ApplyLayout(const Layout::Fitted& fitted) {
    const bool tape = Global_Variables::bWinTape;
    const bool mem = Global_Variables::bWinMem;
    // A memory panel coming into view shows what the machine holds now, not
    // what it held at its last refresh (one made now has just been filled).
    const bool memComing = mem && hosted_.MemoryPanelMade() && hosted_.MemoryPanel()->isHidden();
    const Layout::Panels& panels = fitted.panels;
    if (panels.tape) {
        Place(hosted_.TapePanel(), *panels.tape);
    }
    if (panels.mem) {
        Place(hosted_.MemoryPanel(), *panels.mem);
        hosted_.MemoryPanelResized();
    }
    ResizeContent(fitted);
    Place(hosted_.CalcPanel(), panels.calc);
    fitted_ = fitted;
    hosted_.CalcPanelResized(fitted.scale);
    if (hosted_.TapePanelMade()) {
        hosted_.TapePanel()->setVisible(tape);
    }
    if (hosted_.MemoryPanelMade()) {
        hosted_.MemoryPanel()->setVisible(mem);
    }
    if (memComing && !Global_Variables::bOFF) {
        Global_Variables::objMem->UpdValues();
    }
}

void MainWindow::Centre() {
    // On the screen the window stands on, which the layout was just fitted to.
    const QScreen* screen = OnScreen::ScreenOf(this);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect frame = frameGeometry();
    const Layout::Rect place = Layout::Centred(FromQt(area), {frame.width(), frame.height()});
    move(place.left, place.top);
    KeepOnScreen();
}

void MainWindow::ComeBackOnScreen() {
    if (!opened_) {
        return;
    }
    if (!isMaximized() && !isFullScreen() && !isMinimized() && OnScreen::StandsOn(this) == nullptr) {
        UpdateLayout();
        Centre();
    }
    // Every other window of the program left on no screen comes to the
    // calculator's.
    const QScreen* screen = OnScreen::ScreenOf(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != this && window->isVisible() && !window->isMinimized() &&
            (type == Qt::Window || type == Qt::Dialog) && OnScreen::StandsOn(window) == nullptr) {
            OnScreen::BringBack(window, screen);
        }
    }
}

void MainWindow::MoveOwnTo(const Layout::Rect& place) {
    // By the difference: whether pos() counts the frame or not, the window
    // itself moves by as much.
    move(pos() + QPoint(place.left, place.top) - geometry().topLeft());
}

Layout::Fitted MainWindow::FitAlone(const Layout::Area& area, const Layout::Margins& frame) const {
    return Layout::Fit(Layout::Room(area, frame, MenuHeight()), Global_Variables::scrScale, false, false,
                       ScrollBarWidth());
}

void MainWindow::CentreOpening() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!opening_ || screen == nullptr) {
        return;
    }
    // The calculator alone as large as the screen lets it be with this
    // frame: where the screen's height limits it, smaller than it opened.
    const Layout::Area area = FromQt(screen->availableGeometry());
    const Layout::Margins frame = OnScreen::FrameOf(this);
    const Layout::Size shown = FitAlone(area, frame).shown;
    opening_ = Layout::Size{shown.width, shown.height + MenuHeight()};
    MoveOwnTo(Layout::OpeningPlace(area, frame, *opening_));
}

void MainWindow::KeepOnScreen() {
    placed_.reset();
    if (isMaximized() || isFullScreen() || isMinimized()) {
        return; // placed by the window system
    }
    const Layout::Margins margins = OnScreen::FrameOf(this);
    const QScreen* screen = OnScreen::ScreenOf(this);
    if (screen == nullptr) {
        return;
    }
    placed_ = Placed{margins, OnScreen::KeepWithin(this, OnScreen::Available(screen), margins)};
}

void MainWindow::FollowFrame() {
    if (!placed_) {
        return;
    }
    if (OnScreen::FrameOf(this) != placed_->frame) {
        // Laid out again only where the frame leaves another room: a layout
        // redraws the whole calculator.
        if (const Layout::Fitted fitted = FitToScreen(); fitted != fitted_) {
            ApplyLayout(fitted);
        }
        // The first placement centres the frame now that it is known.
        CentreOpening();
        KeepOnScreen();
    } else if (geometry().topLeft() != placed_->at) {
        placed_.reset(); // moved by the user (or the window manager): left there
        opening_.reset();
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Framing moves the window by the frame's left and top.
    FollowFrame();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A frame added around the window where it stands moves nothing: its
    // arrival is seen when the framed window is exposed.
    if (QWindow* handle = windowHandle()) {
        handle->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        FollowFrame();
        // Framed before it is first exposed: the first placement is over.
        if (windowHandle()->isExposed()) {
            opening_.reset();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The content follows the window within this same event.
    const QSize content = event->size() - QSize(0, MenuHeight());
    if (!opened_) {
        return;
    }
    resized_->start();
    if (Layout::SameSize(FromQt(laidOut_), FromQt(content), SizeSlack())) {
        return;
    }
    Global_Variables::scrScale = Layout::ScaleForContent(
        content.width(), content.height(), Global_Variables::bWinTape, Global_Variables::bWinMem);
    UpdateLayout();
    emit scaleChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window quits the application, through the one quit path.
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* capture = hosted_.KeyCapture()) {
            capture->setFocus();
        }
        emit activated();
    }
}

} // namespace Shell
