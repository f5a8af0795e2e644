#include "when_drawn.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Shell {

namespace {

class PaintWatch final : public QObject {
  public:
    PaintWatch(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: runs once this paint has gone to the screen.
            QTimer::singleShot(0, parent(), std::move(then_));
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> then_;
};

} // namespace

void WhenDrawn(QWidget* widget, std::function<void()> then) {
    new PaintWatch(widget, std::move(then)); // a child of the widget
}

} // namespace Shell
