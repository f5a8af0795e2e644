#include "note_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>

#include "box_text.h"
#include "on_screen.h"

namespace NoteBox {

namespace {

const char* const kNote = "q7nNote";

// A note does not take the focus, so a screen reader would not read it and
// would count it, each time it names the window, as a dialog left open:
// as a notification it is read as it shows, and is not counted.
class NoteAccessible final : public QAccessibleWidget {
  public:
    explicit NoteAccessible(QMessageBox* box) : QAccessibleWidget(box, QAccessible::Notification) {}
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(QMessageBox::staticMetaObject.className()) && object != nullptr &&
        object->property(kNote).toBool())
        return new NoteAccessible(static_cast<QMessageBox*>(object));
    return nullptr;
}

// The label a message box shows its text in, as the toolkit names it.
const char* const kTextLabel = "qt_msgbox_label";
// The whole text of a box whose label shows less of it.
const char* const kWholeText = "q7nWholeText";

// How wide a box with a long text is where the screen has room: the
// toolkit's own width for it on a large screen, lines a reader takes in.
constexpr int kBoxWidth = 500;
// How long each path a box quotes may stay, step by step, where its text is
// too long for the screen's height: whole (-1), then shorter.
constexpr std::array<int, 6> kPathLengths{-1, 96, 64, 48, 32, 0};

// How the toolkit's message box sizes itself on a screen `screen` pixels
// wide: it breaks its text into lines only where the box would be wider
// than `soft`, and is never wider than `hard` (wider, it breaks its text
// anywhere to come back to that).
struct ToolkitsLimits {
    int soft;
    int hard;
};
ToolkitsLimits LimitsOn(int screen) {
    return {std::min(screen / 2, 500), screen <= 1024 ? screen : std::min(screen - 480, 1000)};
}

// Gives `box`, not yet shown or just framed, the text and the width at which
// it shows whole in the room `screen` leaves beside `frame`: the text in
// lines no longer than kBoxWidth, then in as wide a box as the room holds;
// where even that is too high, each path it quotes shortened step by step.
// A reader is told the whole text all the same. The box sizes itself from
// its text and its label's least width as it shows, and again when its
// layout is asked for, to what this works out.
void FitText(QMessageBox* box, const QScreen* screen, const Geometry::Margins& frame) {
    auto* label = box->findChild<QLabel*>(QLatin1String(kTextLabel));
    QLayout* layout = box->layout();
    if (label == nullptr || layout == nullptr || screen == nullptr) {
        return;
    }
    QString whole = label->property(kWholeText).toString();
    if (whole.isNull()) {
        whole = label->text();
        label->setProperty(kWholeText, whole);
    }
    const Geometry::Size room = OnScreen::Room(screen, frame);
    const ToolkitsLimits limits = LimitsOn(screen->availableGeometry().width());
    const int widest = std::max(1, std::min(room.width, limits.hard));
    // Beside the text: the icon, the spacing and the margins.
    label->setWordWrap(true);
    label->setMinimumWidth(widest);
    layout->activate();
    const int beside = layout->totalMinimumSize().width() - widest;
    // A box that breaks its text into lines is wider than the soft limit.
    const std::array<int, 2> widths{std::min(std::max(kBoxWidth, limits.soft + 1), widest), widest};
    QSize size;
    for (const int most : kPathLengths) {
        const QString text = most < 0 ? whole : BoxText::ShortenPaths(whole, most);
        if (most >= 0 && text == label->text()) {
            continue;
        }
        label->setText(text);
        // Its longest line, unbroken (a label's size hint is no less than
        // its least size).
        label->setMinimumWidth(0);
        label->setWordWrap(false);
        const int natural = label->minimumSizeHint().width();
        label->setWordWrap(true);
        for (const int width : widths) {
            const int labelWidth = std::max(1, std::min(natural, width - beside));
            label->setMinimumWidth(labelWidth);
            layout->activate();
            size = QSize(labelWidth + beside, layout->totalHeightForWidth(labelWidth + beside));
            if (size.height() <= room.height) {
                break;
            }
        }
        if (size.height() <= room.height) {
            break;
        }
    }
    label->setAccessibleName(label->text() != whole ? whole : QString());
    if (box->isVisible()) {
        // The box works its size out again, from the label as it is now.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(box, &request);
    } else {
        box->setFixedSize(size);
    }
}

// Readies `box`, a box of `owner` (its parent, null before there is a
// window) not yet shown, for the screen it opens on: its owner's, or the
// main screen, where the calculator opens, and centred there.
void Ready(QMessageBox* box, QWidget* owner) {
    const QScreen* screen = owner != nullptr ? OnScreen::ScreenOf(owner) : QGuiApplication::primaryScreen();
    const Geometry::Margins guess = OnScreen::FrameOf(owner);
    FitText(box, screen, guess);
    const QPointer<QMessageBox> kept = box;
    const OnScreen::Refit refit = [kept, screen = QPointer<const QScreen>(screen),
                                   guess](const Geometry::Margins& frame) {
        if (kept != nullptr && screen != nullptr && frame != guess) {
            FitText(kept, screen, frame);
        }
    };
    if (owner != nullptr) {
        OnScreen::FitToOwner(box, owner, refit);
    } else {
        OnScreen::Centre(box, screen, guess, refit);
    }
}

} // namespace

void Show(QWidget* owner, const QString& title, const QString& text) {
    static const bool readable = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(readable);
    auto* box = new QMessageBox(owner);
    // Marked before it has anything a reader could be told of.
    box->setProperty(kNote, true);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    Ready(box, owner);
    box->show();
}

QMessageBox::ButtonRole ChosenRole(QMessageBox* box, QWidget* owner) {
    const QPointer<QMessageBox> kept = box;
    Ready(box, owner);
    box->exec();
    if (kept == nullptr)
        return QMessageBox::NoRole;
    const QMessageBox::ButtonRole role = box->buttonRole(box->clickedButton());
    delete box;
    return role;
}

void ShowUntilClosed(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    ChosenRole(new QMessageBox(icon, title, text, QMessageBox::Ok, owner), owner);
}

} // namespace NoteBox
