/*
 * Marks widgets as notices by a dynamic property, which a factory installed on the first Make
 * turns into a Notification object. Tell compares the notice's current name with the last one
 * stored on the widget, and sends an ObjectShow event only when the name changed and the widget is
 * visible.
 */
#include "reader_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "reader_listens.h"

namespace ReaderNotice {

namespace {

const char* const kNotice = "q7nNotice";
// The name the reader last heard, or will hear as the notice shows.
const char* const kTold = "q7nNoticeTold";

class NoticeAccessible final : public QAccessibleWidget {
  public:
    explicit NoticeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                text = label->text();
        }
        return text;
    }
};

// Returns null for every object that Make did not mark, so the toolkit's other factories and
// defaults serve it.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType() || !object->property(kNotice).toBool())
        return nullptr;
    return new NoticeAccessible(static_cast<QWidget*>(object));
}

} // namespace

void Make(QWidget* widget) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    widget->setProperty(kNotice, true);
}

void Tell(QWidget* widget) {
    if (widget == nullptr || !ReaderListens::Now())
        return;
    NoticeAccessible notice(widget);
    const QString name = notice.text(QAccessible::Name);
    // An unchanged name sends nothing, so setting the same text twice is said only once.
    if (widget->property(kTold).toString() == name)
        return;
    widget->setProperty(kTold, name);
    // Hidden, it is said as it shows.
    if (!widget->isVisible())
        return;
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    ReaderListens::Send(shown);
}

} // namespace ReaderNotice
