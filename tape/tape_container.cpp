#include "tape_container.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <utility>

#include "engine/global_variables.h"
#include "tape_list.h"
#include "tape_load.h"
#include "tape_model.h"
#include "tape_pictures.h"
#include "tool_button.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/focus_cycle.h"
#include "toolkit/note_box.h"
#include "toolkit/readable_text.h"

namespace Gui {

QPointer<TapeContainer> TapeContainer::TapeObj;

TapeLayoutRects TapeLayout(int width, int height) {
    TapeLayoutRects r;
    r.bckRect = QRect(0, -1, width, height + 1);
    r.lbList = QRect(5, 20, width - 10, height - 70);
    const int buttonTop = height - 40; // bottoms 10 pixels above the panel's
    r.buClear = QRect(width - 60, buttonTop, 50, 30);
    r.buCopy = QRect(width - 120, buttonTop, 50, 30);
    r.buPrintDsp = QRect(10, buttonTop, 50, 30);
    r.buTrace = QRect(70, buttonTop, 50, 30);
    r.lblKeystroke = QRect(5, 0, 120, 20);
    r.lblDisplay = QRect(125, 0, 120, 20);
    return r;
}

TapeContainer::TapeContainer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(70, 70, 70));
    setPalette(pal);
    setAutoFillBackground(true);
    CreateControls();
    setGeometry(0, 0, 250, 500);
    // A hidden widget gets its resize event only when shown; the controls
    // must follow the size the main window gives a hidden panel too.
    ApplyLayout();
    FitFonts();
    hide();
}

void TapeContainer::FitFonts() {
    // The captions and the buttons' titles keep to their design boxes, and
    // a row's texts to the row's height, whatever the desktop's font.
    FittedFonts::FitLabels({lblKeystroke_, lblDisplay_});
    QList<QWidget*> buttons;
    QList<QFont> fitted;
    for (buToolMaster* button : {buClear_, buCopy_, buPrintDsp_, buTrace_}) {
        const QSizeF room(button->width() - 6, button->height());
        buttons << button;
        fitted << ReadableText::FitFont(button->font(), {button->TitleNormal}, room, button);
    }
    FittedFonts::ApplySmallest(buttons, fitted);
    // A row: a long keystroke text in its column and a ten-digit number in
    // the display's, each within the cell's 3-pixel margins and the row's
    // height. The display column is what the scroll bar leaves.
    const int margins = 6;
    const int displayWidth = lbList_->width() - 2 * lbList_->frameWidth() -
                             lbList_->verticalScrollBar()->sizeHint().width() - TapeList::kKeysWidth;
    QFont rows = ReadableText::FitFont(lbList_->font(), {QStringLiteral("[ f ] [ AMORT ]")},
                                       QSizeF(TapeList::kKeysWidth - margins, TapeList::kRowHeight), lbList_);
    rows = ReadableText::FitFont(rows, {QStringLiteral("-12,345,678.90")},
                                 QSizeF(displayWidth - margins, TapeList::kRowHeight), lbList_);
    FittedFonts::ApplySmallest({lbList_}, {rows});
}

TapeContainer::~TapeContainer() {
    // The reading stops within a piece of the file and hands nothing back.
    load_.reset();
    if (Global_Variables::objTape == this)
        Global_Variables::objTape = &Frontend::NullTape();
}

TapeContainer* TapeContainer::getInstance() {
    if (TapeObj.isNull())
        TapeObj = new TapeContainer();
    return TapeObj.data();
}

void TapeContainer::CreateControls() {
    model_ = new TapeModel(this);

    lbList_ = new TapeList(this);
    lbList_->setModel(model_);
    auto* cells = new TapeCellDelegate(lbList_);
    lbList_->setItemDelegate(cells);
    connect(model_, &QAbstractItemModel::modelReset, cells, &TapeCellDelegate::Forget);
    // A tape emptied or loaded anew has room again: filling it is told again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fullTold_ = false; });
    lbList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbList_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbList_->setDragEnabled(false);
    // Typed characters belong to the calculator: a click leaves the focus
    // there, and only the keyboard's way into the panel reaches the list.
    lbList_->setFocusPolicy(Qt::TabFocus);
    lbList_->setAccessibleName(QStringLiteral("Paper Tape"));
    QPalette listPalette = lbList_->palette();
    listPalette.setColor(QPalette::Base, kTapePaper);
    lbList_->setPalette(listPalette);

    buClear_ = CreateToolButton(QStringLiteral("Clear"), QStringLiteral("Clear Tape"),
                                QStringLiteral("buBlack"), &TapeContainer::buClear_MouseDown);
    buCopy_ = CreateToolButton(QStringLiteral("Copy"), QStringLiteral("Copy Paper Tape to Clipboard"),
                               QStringLiteral("buBlack"), &TapeContainer::buCopy_MouseDown);
    buPrintDsp_ = CreateToolButton(QStringLiteral("Print"), QStringLiteral("Print Display"),
                                   QStringLiteral("buBlack"), &TapeContainer::buPrintDsp_MouseDown);
    buTrace_ = CreateToolButton(QStringLiteral("Trace"), QStringLiteral("Set Trace Mode"),
                                QStringLiteral("buGreen"), &TapeContainer::buTrace_MouseDown);

    auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        QFont f = label->font();
        f.setPointSize(12);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kCaptionColor);
        label->setPalette(pal);
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        return label;
    };
    lblKeystroke_ = caption(QStringLiteral("Keystroke"));
    lblDisplay_ = caption(QStringLiteral("Display"));

    // Tab goes from the list through the buttons as they stand, left to right.
    buTrace_->toggles = true;
    FocusCycle::SetOrder(this, {lbList_, buPrintDsp_, buTrace_, buCopy_, buClear_});
}

bool TapeContainer::focusNextPrevChild(bool next) {
    return FocusCycle::Move(this, next);
}

buToolMaster* TapeContainer::CreateToolButton(const QString& caption, const QString& speak,
                                              const QString& selectedPicture,
                                              bool (TapeContainer::*handler)(int, int)) {
    auto* button = new buToolMaster(this);
    button->TitleNormal = caption;
    button->TitleSelected = caption;
    button->TitleColorNormal = kCaptionColor;
    button->TitleColorSelected = kCaptionColor;
    button->Speak = speak;
    button->pNormal = ButtonPicture(QStringLiteral("buBlack"));
    button->pSelected = ButtonPicture(selectedPicture);
    button->MouseDown = [this, handler](int x, int y) { return (this->*handler)(x, y); };
    return button;
}

const TapeFile::Rows& TapeContainer::rows() const {
    return model_->rows();
}

void TapeContainer::setMessages(TapeMessages* messages) {
    messages_ = messages;
}

void TapeContainer::setViewCheckHook(std::function<void(bool)> hook) {
    viewCheck_ = std::move(hook);
}

void TapeContainer::setReader(Reader reader) {
    reader_ = std::move(reader);
}

void TapeContainer::Notify(const QString& text) {
    if (messages_ != nullptr) {
        messages_->ShowMessage(text);
        return;
    }
    // Both notes come while the user may be typing: the keys stay with the
    // calculator.
    NoteBox::Show(window(), QString::fromStdString(Global_Variables::appName), text);
}

void TapeContainer::setLimits(const TapeFile::Limits& limits) {
    model_->setLimits(limits);
}

void TapeContainer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = TapeLayout(width(), height()).bckRect;
    p.fillRect(frame, frameFill_);
    p.setPen(Qt::black);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
}

void TapeContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyLayout();
}

void TapeContainer::ApplyLayout() {
    const TapeLayoutRects r = TapeLayout(width(), height());
    lbList_->setGeometry(r.lbList);
    buClear_->setGeometry(r.buClear);
    buCopy_->setGeometry(r.buCopy);
    buPrintDsp_->setGeometry(r.buPrintDsp);
    buTrace_->setGeometry(r.buTrace);
    lblKeystroke_->setGeometry(r.lblKeystroke);
    lblDisplay_->setGeometry(r.lblDisplay);
}

} // namespace Gui
