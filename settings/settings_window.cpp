#include "settings_window.h"

#include <map>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "settings/key_equiv_container.h"
#include "settings/settings_accessible.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/on_screen.h"

namespace Gui {

namespace {

using SettingsChoices::Popup;

// The window's design size; every rectangle below lies within it.
constexpr Geometry::Size kDesignSize{640, 690};

struct GroupDesign {
    std::string_view name;
    const char* caption;
    QRect rect;
};

// In creation order; the Interface group, second from the top, is made last.
constexpr GroupDesign kGroups[] = {
    {"gKeyboard", "Keyboard Shortcuts", {10, 310, 620, 330}},
    {"gNumbers", "Numbers", {20, 5, 290, 155}},
    {"gSounds", "Sounds", {330, 5, 290, 155}},
    {"gBehavior", "Behavior", {20, 225, 600, 80}},
    {"gInterface", "Interface", {20, 165, 600, 55}},
};

// One row of a group: a label and its pop-up to the right, both 20 high,
// placed in window coordinates.
struct RowDesign {
    Popup popup;
    std::string_view group;
    std::string_view label;
    const char* caption;
    int labelLeft, labelTop, labelWidth;
    int popupLeft, popupTop, popupWidth;
    int designItem; // what a pop-up shows before the window is filled
    const char* helpTag;
};

constexpr RowDesign kRows[] = {
    {Popup::NumFormat, "gNumbers", "lblNumFormat", "Number Format", 30, 30, 150, 190, 30, 80, 0,
     "Select the display number format"},
    {Popup::Ndecs, "gNumbers", "lblNdecs", "Number of Decimals", 30, 55, 150, 190, 55, 80, 2,
     "Select the number of decimals to show"},
    {Popup::DecSep, "gNumbers", "lblDecSep", "Decimal Separator", 30, 80, 150, 190, 80, 80, 0,
     "Select comma or period for decimal separation"},
    {Popup::Ndigits, "gNumbers", "lblNdigits", "Number of Digits", 30, 105, 150, 190, 105, 80, 0,
     "Select the number of digits to show in the display"},
    {Popup::Dates, "gNumbers", "lblDates", "Dates Format", 30, 130, 110, 190, 130, 80, 0,
     "Select the date format"},
    {Popup::ClkSound, "gSounds", "lblClkSound", "Click Sound", 340, 30, 150, 500, 30, 80, 0,
     "Enable Key click feedback sound"},
    {Popup::ClkVol, "gSounds", "lblClkVol", "Click Volume", 340, 55, 150, 500, 55, 80, 10,
     "Set the Key click volume"},
    {Popup::EffSound, "gSounds", "lblEffSound", "Sound Effects", 340, 80, 150, 500, 80, 80, 0,
     "Enable other feedback sound"},
    {Popup::EffVol, "gSounds", "lblEffVol", "Effects Volume", 340, 105, 150, 500, 105, 80, 10,
     "Set other sound effects volume"},
    {Popup::Spoken, "gSounds", "lblSpoken", "Spoken Feedback", 340, 130, 150, 500, 130, 80, 0,
     "Enable key function spoken feedback"},
    {Popup::Clx, "gBehavior", "lblClx", "CLX Key Function ", 310, 250, 130, 440, 250, 140, 0,
     "Select CLX key behavior"},
    {Popup::InsPrgm, "gBehavior", "lblInsPrgm", "Insert Program Line", 30, 250, 130, 160, 250, 110, 0,
     "Behavior for entering new key codes In PRGM mode."},
    {Popup::ExecPrgm, "gBehavior", "lblPrgmExec", "Program Execution", 30, 275, 130, 160, 275, 110, 0,
     "Select Program execution speed."},
    {Popup::OnKey, "gBehavior", "lblOPT", "ON Key Function ", 310, 275, 130, 440, 275, 140, 0,
     "Select ON key behavior"},
    {Popup::DspBrght, "gInterface", "lblDspBrght", "Display Brightness", 30, 190, 150, 190, 190, 80, 8,
     "Set the display brightness"},
    {Popup::HighLight, "gInterface", "lblHighLight", "Highlight 'f' and 'g'", 340, 190, 150, 500, 190, 80, 0,
     "Enable \"f\" and \"g\" functions highlight"},
};

// The pop-ups in the order Tab visits them: the window read from the top,
// each group whole (Numbers, then Sounds beside it), each group's rows from
// left to right. The editor follows, then the bottom row's buttons.
constexpr Popup kTabOrder[] = {
    Popup::NumFormat, Popup::Ndecs,    Popup::DecSep,   Popup::Ndigits, Popup::Dates,    Popup::ClkSound,
    Popup::ClkVol,    Popup::EffSound, Popup::EffVol,   Popup::Spoken,  Popup::DspBrght, Popup::HighLight,
    Popup::InsPrgm,   Popup::Clx,      Popup::ExecPrgm, Popup::OnKey,
};

QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QPointer<SettingsWindow> openWindow;

} // namespace

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    SettingsAccessible::Install();
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("Calculator Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Left to right on every desktop, as the calculator is: the controls
    // stand where they are designed and the key editor is a picture of the
    // calculator's keyboard, so a right-to-left desktop would mirror only
    // the group titles and the pop-ups.
    setLayoutDirection(Qt::LeftToRight);
    // The controls stand on a page of the design size, which scrolls only
    // in a window cut to a small screen.
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("page"));
    page_->setFixedSize(kDesignSize.width, kDesignSize.height);
    setFixedSize(kDesignSize.width, kDesignSize.height);
    CreateControls();
    // The editor opens first: the window's filling shows its labels.
    kbdEquiv_->Event_Open();
    UpdItems();
}

void SettingsWindow::CreateControls() {
    std::map<std::string_view, QGroupBox*> groups;
    for (const GroupDesign& design : kGroups) {
        auto* group = new QGroupBox(QString::fromUtf8(design.caption), page_);
        group->setObjectName(FromLatin1(design.name));
        group->setGeometry(design.rect);
        groups[design.name] = group;
    }

    QGroupBox* keyboardGroup = groups.at("gKeyboard");
    kbdEquiv_ = new KeyEquivContainer(keyboardGroup);
    kbdEquiv_->move(QPoint(20, 340) - keyboardGroup->pos());

    for (const RowDesign& row : kRows) {
        QGroupBox* group = groups.at(row.group);
        const QPoint origin = group->pos();

        auto* popup = new QComboBox(group);
        const SettingsChoices::PopupItems& items = SettingsChoices::Items(row.popup);
        popup->setObjectName(FromLatin1(items.name));
        for (int i = 0; i < items.count; ++i) {
            popup->addItem(FromLatin1(items.items[static_cast<size_t>(i)]));
        }
        popup->setGeometry(QRect(row.popupLeft, row.popupTop, row.popupWidth, 20).translated(-origin));
        popup->setCurrentIndex(row.designItem);
        popup->setToolTip(QString::fromUtf8(row.helpTag));
        // Only a user's choice reaches the handler: filling the window sets
        // the index without a word to it.
        connect(popup, &QComboBox::activated, this,
                [this, which = row.popup](int index) { pp_Change(which, index); });
        SettingsAccessible::TellChoices(popup);
        popups_[static_cast<size_t>(row.popup)] = popup;

        auto* label = new QLabel(QString::fromUtf8(row.caption), group);
        label->setObjectName(FromLatin1(row.label));
        label->setGeometry(QRect(row.labelLeft, row.labelTop, row.labelWidth, 20).translated(-origin));
        // Text and fill both from the palette, so the label reads under any
        // desktop theme.
        label->setAutoFillBackground(true);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // The row's label names its pop-up, for a screen reader too.
        label->setBuddy(popup);
        if (row.popup == Popup::ClkSound) {
            label->setToolTip(QStringLiteral("Key click feedback sound ON or OFF"));
        }
    }

    buOk_ = new QPushButton(QStringLiteral("Close"), page_);
    buOk_->setObjectName(QStringLiteral("buOk"));
    buOk_->setGeometry(470, 650, 80, 20);
    buOk_->setToolTip(QStringLiteral("Close the settings window"));
    connect(buOk_, &QPushButton::clicked, this, &SettingsWindow::buOk_Action);

    buDefault_ = new QPushButton(QStringLiteral("Defaults"), page_);
    buDefault_->setObjectName(QStringLiteral("buDefault"));
    buDefault_->setGeometry(90, 650, 80, 20);
    buDefault_->setToolTip(QStringLiteral("Set default factory settings"));
    connect(buDefault_, &QPushButton::clicked, this, &SettingsWindow::buDefault_Action);

    const QList<QWidget*> chain = TabChain();
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }

    FitFonts();
}

void SettingsWindow::FitFonts() {
    // Titles first: the group's controls keep the font they had.
    FittedFonts::FitGroupTitles(findChildren<QGroupBox*>());
    FittedFonts::FitLabels(findChildren<QLabel*>());
    FittedFonts::FitComboBoxes(QList<QComboBox*>(popups_.begin(), popups_.end()));
    FittedFonts::FitButtons({buOk_, buDefault_});
}

void SettingsWindow::FitTo(Geometry::Size room) {
    const Geometry::Size size =
        Geometry::ScrolledSize(kDesignSize, room, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setFixedSize(size.width, size.height);
    if (size == kDesignSize || scroller_ != nullptr) {
        return;
    }
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("scroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(page_);
    scroller_->setGeometry(rect());
}

QComboBox* SettingsWindow::Popup(SettingsChoices::Popup popup) const {
    return popups_.at(static_cast<size_t>(popup));
}

QList<QWidget*> SettingsWindow::TabChain() const {
    QList<QWidget*> chain;
    for (const auto popup : kTabOrder) {
        chain.append(Popup(popup));
    }
    chain.append(kbdEquiv_->TabChain());
    chain.append(buDefault_);
    chain.append(buOk_);
    return chain;
}

void SettingsWindow::UpdItems() {
    for (const SettingsChoices::PopupItems& items : SettingsChoices::kPopups) {
        QComboBox* popup = Popup(items.popup);
        const int index = SettingsChoices::IndexFor(items.popup);
        // An index with no item (a brightness of 0) shows no item.
        popup->setCurrentIndex(index < popup->count() ? index : -1);
        popup->setEnabled(true);
    }
    kbdEquiv_->BuildCurrentEquiv();
}

void SettingsWindow::pp_Change(SettingsChoices::Popup popup, int index) {
    SettingsChoices::ApplyChoice(popup, index);
}

void SettingsWindow::buOk_Action() {
    close();
}

void SettingsWindow::buDefault_Action() {
    SettingsChoices::RestoreDefaults();
    UpdItems();
    kbdEquiv_->Tell(SettingsAccessible::DefaultsRestored());
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            buOk_->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

SettingsWindow* GetSettingsWindow(QWidget* parent) {
    if (openWindow == nullptr) {
        openWindow = new SettingsWindow(parent);
        // On the screen of the window it is opened from, its frame taken to
        // be that window's until its own is known.
        const QScreen* screen = OnScreen::ScreenOf(parent);
        const Geometry::Margins frame = OnScreen::FrameOf(parent);
        if (screen != nullptr) {
            openWindow->FitTo(OnScreen::Room(screen, frame));
        }
        OnScreen::Centre(openWindow, screen, frame);
    }
    return openWindow;
}

SettingsWindow* ShowSettingsWindow(QWidget* parent) {
    const bool isNew = openWindow == nullptr;
    SettingsWindow* window = GetSettingsWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
    if (isNew) {
        // The focus shows from the start, not only after the first Tab.
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        window->Popup(Popup::NumFormat)->setFocus(Qt::OtherFocusReason);
    }
    return window;
}

} // namespace Gui
