#include "on_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace OnScreen {

namespace {

Geometry::Rect FromQt(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

Geometry::Size FromQt(const QSize& s) {
    return {s.width(), s.height()};
}

// The least size a window's layout can show.
Geometry::Size Least(const QWidget* window) {
    return FromQt(window->minimumSizeHint().expandedTo(window->minimumSize()));
}

// A window the user may resize made no larger than the available area
// holds beside `frame`, nor smaller than its layout can show; returns the
// size it has from now on.
Geometry::Size ShrinkWithin(QWidget* window, const Geometry::Rect& area, const Geometry::Margins& frame) {
    const Geometry::Size now = FromQt(window->size());
    if (window->minimumSize() == window->maximumSize()) {
        return now;
    }
    const Geometry::Size size = Geometry::SizeWithin(area, frame, now, Least(window));
    if (size != now) {
        window->resize(size.width, size.height);
    }
    return size;
}

// Moves a window so that its own rectangle starts where `placed` does: by
// the difference, so that whether pos() counts the frame or not, the window
// itself moves by as much.
void MoveTo(QWidget* window, const Geometry::Rect& placed) {
    const QPoint at(placed.left, placed.top);
    const QPoint now = window->geometry().topLeft();
    if (at != now) {
        window->move(window->pos() + (at - now));
    }
}

// What becomes of a window placed with a guessed frame once the real one is
// known.
enum class Once { Centred, KeptWithin };

// Keeps a window placed with a guessed frame on the screen once its real
// frame is known: looks at each move and exposure of the window until it is
// first shown framed, moves the window once if the frame differs from the
// guess (which happens as the window is first framed, before the user can
// move it), after its refit: centred again with that frame, or moved onto
// the area where the frame reaches past it (a resizable window made smaller
// first where the area is too small for it with that frame); then goes. The
// area is that of the first placement only: the user may take the window to
// another screen afterwards.
class FrameWatch final : public QObject {
  public:
    FrameWatch(QWidget* window, const Geometry::Rect& available, const Geometry::Margins& guess, Once once,
               Refit refit)
        : QObject(window), window_(window), available_(available), guess_(guess), once_(once),
          refit_(std::move(refit)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            if (QWindow* handle = window_->windowHandle()) {
                handle->installEventFilter(this); // a frame added in place moves nothing
            }
        } else if (event->type() == QEvent::Move) {
            // Framing moves the window by the frame's left and top. A move
            // before that (as the window is first shown) leaves the window
            // where the window manager puts it: moved now, it would be placed
            // by its own corner, not its frame's, and the frame would reach
            // above the area. So would a move the toolkit sends before the
            // window shows, where the frame is known as the window is made.
            if (window_->isVisible() && Framed(window_) && FrameOf(window_) != guess_) {
                PlaceForFrame();
            }
        } else if (event->type() == QEvent::Expose) {
            // The window manager frames a window before it is first exposed:
            // by now the frame is the real one, whether it moved the window
            // or not.
            const QWindow* handle = window_->windowHandle();
            if (handle != nullptr && handle->isExposed()) {
                PlaceForFrame();
            }
        }
        return false;
    }

  private:
    // The real frame is known: the window is placed for it, once.
    void PlaceForFrame() {
        // Once only: a refit resizes the window, which moves it.
        deleteLater();
        window_->removeEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) {
            handle->removeEventFilter(this);
        }
        if (const Geometry::Margins frame = FrameOf(window_); frame != guess_) {
            if (refit_) {
                refit_(frame);
            }
            if (once_ == Once::Centred) {
                MoveTo(window_, Geometry::CentredWithin(available_, frame, FromQt(window_->size())));
            } else {
                Geometry::Rect now = FromQt(window_->geometry());
                // Sized for the guess, it may be a little too large for the
                // frame it has.
                const Geometry::Size size = ShrinkWithin(window_, available_, frame);
                now.width = size.width;
                now.height = size.height;
                MoveTo(window_, Geometry::KeptWithin(available_, frame, now));
            }
        }
    }

    QPointer<QWidget> window_;
    Geometry::Rect available_;
    Geometry::Margins guess_;
    Once once_;
    Refit refit_;
};

} // namespace

bool Framed(const QWidget* window) {
    const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    return handle != nullptr && !handle->frameMargins().isNull();
}

QScreen* StandsOn(const QWidget* window) {
    if (window == nullptr) {
        return nullptr;
    }
    // Where the window stands now: a move just made may not have reached
    // the window system yet.
    const Geometry::Margins frame = FrameOf(window);
    const QRect framed = window->geometry().adjusted(-frame.left, -frame.top, frame.right, frame.bottom);
    return QGuiApplication::screenAt(framed.center());
}

QScreen* ScreenOf(const QWidget* window) {
    if (QScreen* at = StandsOn(window)) {
        return at;
    }
    if (window != nullptr) {
        if (QScreen* given = window->screen()) {
            return given;
        }
    }
    return QGuiApplication::primaryScreen();
}

Geometry::Margins FrameOf(const QWidget* window) {
    // Asked of the window system: the widget's own copy follows only once
    // the window has moved.
    const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    if (handle == nullptr) {
        return {};
    }
    const QMargins margins = handle->frameMargins();
    return Geometry::ForPixelRatio({margins.left(), margins.top(), margins.right(), margins.bottom()},
                                   handle->devicePixelRatio());
}

Geometry::Rect Available(const QScreen* screen) {
    return FromQt(screen->availableGeometry());
}

Geometry::Size Room(const QScreen* screen, const Geometry::Margins& frame) {
    const Geometry::Rect area = Available(screen);
    return {area.width - frame.left - frame.right, area.height - frame.top - frame.bottom};
}

QPoint KeepWithin(QWidget* window, const Geometry::Rect& available, const Geometry::Margins& frame) {
    const QRect now = window->geometry();
    const Geometry::Rect kept = Geometry::KeptWithin(available, frame, FromQt(now));
    MoveTo(window, kept);
    return {kept.left, kept.top};
}

void Centre(QWidget* window, const QScreen* screen, const Geometry::Margins& frame, Refit refit) {
    if (screen == nullptr) {
        return;
    }
    const Geometry::Rect area = Available(screen);
    const Geometry::Rect placed = Geometry::CentredWithin(area, frame, {window->width(), window->height()});
    // A window not yet shown is moved by its frame's corner.
    const QPoint at(placed.left - frame.left, placed.top - frame.top);
    window->move(at);
    new FrameWatch(window, area, frame, Once::Centred, std::move(refit));
}

void AtFoot(QWidget* window, const QScreen* screen) {
    if (window == nullptr || screen == nullptr) {
        return;
    }
    const Geometry::Rect placed = Geometry::AtFootOf(Available(screen), {}, FromQt(window->size()));
    window->move(placed.left, placed.top);
}

QWidget* Owner() {
    QWidget* window = QApplication::activeWindow();
    // A context menu closes (and may be deleted) right after its action.
    while (window != nullptr && window->windowType() == Qt::Popup) {
        const QWidget* parent = window->parentWidget();
        window = parent != nullptr ? parent->window() : nullptr;
    }
    if (window != nullptr) {
        return window;
    }
    QWidget* main = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) != nullptr) {
            if (top->isVisible()) {
                return top;
            }
            main = top;
        }
    }
    return main;
}

void FitToOwner(QWidget* dialog, const QWidget* owner, Refit refit) {
    const QScreen* screen = ScreenOf(owner);
    if (dialog == nullptr || screen == nullptr) {
        return;
    }
    const Geometry::Rect area = Available(screen);
    // The size it shows at: the one it was given, else the one it asks for.
    const QSize asked = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : dialog->sizeHint();
    const Geometry::Size size = Geometry::SizeWithin(area, FrameOf(owner), FromQt(asked), Least(dialog));
    if (size != FromQt(asked)) {
        dialog->resize(size.width, size.height);
    }
    new FrameWatch(dialog, area, {}, Once::KeptWithin, std::move(refit));
}

void BringBack(QWidget* window, const QScreen* screen) {
    if (window == nullptr || screen == nullptr) {
        return;
    }
    const Geometry::Rect area = Available(screen);
    const Geometry::Margins frame = FrameOf(window);
    ShrinkWithin(window, area, frame);
    MoveTo(window, Geometry::CentredWithin(area, frame, FromQt(window->size())));
}

} // namespace OnScreen
