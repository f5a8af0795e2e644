/*
 * The calculator panel widget, made once on demand and kept by a guarded pointer. It builds its
 * controls in stacking order: the back frame with its labels and display, the two keyboard
 * canvases, the keys, then the timers. Key presses, key releases and timer ticks go to a
 * replaceable PanelInput, each run inside Guarded. StandStill freezes the panel for good: presses
 * are then dropped and the timers stop. UpdateDisplay reads the panel state, decides a look and
 * applies it by setting the shared display colour, showing or hiding controls, repainting only
 * stale keys and telling the memory panel and a listening screen reader.
 */
#include "calc_container.h"

#include <QAccessible>
#include <QShowEvent>
#include <QTimer>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/panel_view.h"
#include "engine/settings_vars.h"
#include "panel/panel_accessible.h"
#include "pictures/design_table.h"
#include "toolkit/guarded.h"
#include "toolkit/reader_listens.h"

namespace Gui {

// A QPointer becomes null once the widget is deleted, so getInstance then builds a new panel.
QPointer<CalcContainer> CalcContainer::CalcObj;

namespace {

constexpr int kRunTimerMs = 100;
constexpr int kPauseTimerMs = 2000;

// Gives a control its design rectangle and places the widget at that rectangle.
template <typename Control> void SetDesign(Control* control, const PanelDesign::Rect& rect) {
    control->SetDesign(rect);
    control->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

const PanelDesign::Rect& DesignOf(std::string_view name) {
    return PanelDesign::FindControl(name)->rect;
}

} // namespace

CalcContainer::CalcContainer(QWidget* parent) : QWidget(parent) {
    // The panel starts at its design size and never takes the keyboard focus itself.
    setGeometry(0, 0, PanelDesign::kWidth, PanelDesign::kHeight);
    setFocusPolicy(Qt::NoFocus);
    CreateControls();
    PanelAccessible::Install(this);
}

CalcContainer::~CalcContainer() {
    // Only if the global frontend still points at this panel is it switched to the null frontend.
    // Later calls through objCalc then no longer reach this widget.
    if (Global_Variables::objCalc == this)
        Global_Variables::objCalc = &Frontend::NullCalc();
}

CalcContainer* CalcContainer::getInstance() {
    if (CalcObj.isNull()) {
        // Pictures are read ahead only when a new panel is about to be made.
        ReadPicturesAhead();
        CalcObj = new CalcContainer(); // owned by the window that embeds it
    }
    return CalcObj.data();
}

custLBL* CalcContainer::MakeLabel(std::string_view name, const char* text) {
    // Labels are children of the back frame, so they lie over its painting.
    auto* label = new custLBL(backFrame_);
    label->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    SetDesign(label, DesignOf(name));
    label->FontSize = PanelDesign::kLabelFontSize;
    QFont face(QStringLiteral("Helvetica"));
    face.setBold(true);
    face.setItalic(false);
    face.setUnderline(false);
    label->setFont(face);
    label->SetUnlaidTextSize(46.0f);
    // The texts are shown exactly as stored: a date format read from a file
    // may hold anything, markup included.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(text));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    // The text colour is a near-black of (1,1,1).
    palette.setColor(QPalette::WindowText, QColor(1, 1, 1));
    label->setPalette(palette);
    return label;
}

void CalcContainer::CreateControls() {
    // In this order: a control made later lies above those made before it.
    CreateFrameAndDisplay();
    CreateKeyboards();
    CreateKeys();
    CreateTimers();
}

void CalcContainer::CreateFrameAndDisplay() {
    // The frame is made first, and the labels and the display are its children.
    backFrame_ = new PaintCanvas(this);
    backFrame_->setObjectName(QStringLiteral("backFrame"));
    backFrame_->setGeometry(0, 0, PanelDesign::kWidth, PanelDesign::kFrameHeight);
    backFrame_->onPaint = [this](QPainter& painter) { backFrame_Paint(painter); };

    lblSequence_ = MakeLabel("lblSequence", "STO+_");
    lblPrgm_ = MakeLabel("lblPrgm", "PRGM");
    lblOdd_ = MakeLabel("lblOdd", "C");
    lblMDY_ = MakeLabel("lblMDY", "M.DY");
    lblG_ = MakeLabel("lblG", "G");
    lblF_ = MakeLabel("lblF", "F");
    lblBeg_ = MakeLabel("lblBeg", "BEGIN");

    // The display is made after the labels, so it lies above them.
    Display_ = new imgCanvas(backFrame_);
    Display_->setObjectName(QStringLiteral("Display"));
    SetDesign(Display_, DesignOf("Display"));
    Display_->setCursor(Qt::PointingHandCursor);
    Display_->onPaint = [this](QPainter& painter) { Display_Paint(painter); };
    Display_->onMouseDown = [this](const QPoint& globalPos) { Display_MouseDown(globalPos); };
}

void CalcContainer::CreateKeyboards() {
    kbdNormal_ = new imgCanvas(this);
    kbdNormal_->setObjectName(QStringLiteral("kbdNormal"));
    SetDesign(kbdNormal_, DesignOf("kbdNormal"));
    kbdNormal_->onPaint = [this](QPainter& painter) { kbdNormal_Paint(painter); };

    kbdFon_ = new imgCanvas(this);
    kbdFon_->setObjectName(QStringLiteral("kbdFon"));
    SetDesign(kbdFon_, DesignOf("kbdFon"));
    // The shifted keyboard paints all of its area itself. It starts hidden and disabled until a
    // look asks for it.
    kbdFon_->setAttribute(Qt::WA_OpaquePaintEvent);
    kbdFon_->onPaint = [this](QPainter& painter) { kbdFon_Paint(painter); };
    kbdFon_->hide();
    kbdFon_->setEnabled(false);
}

void CalcContainer::CreateKeys() {
    // Keys are made in the design's creation order, which sets their stacking, while keys_ stays
    // indexed by key index.
    for (const int index : PanelDesign::kKeyCreationOrder) {
        const PanelDesign::Key& design = PanelDesign::kKeys[static_cast<size_t>(index)];
        auto* key = new KbdKeyMaster(index, this);
        key->setObjectName(QStringLiteral("Key"));
        SetDesign(key, design.rect);
        key->Code = design.code;
        key->down = false;
        // The lit face is fetched only when a key asks for it, using the delete-digit setting of
        // that moment.
        key->onLitFaceWanted = [this, key] {
            key->picSel = faces_.Lit(key->Index(), Settings_Vars::bDelDigit);
        };
        connect(key, &KbdKeyMaster::mouseDown, this, &CalcContainer::kbdDown);
        connect(key, &KbdKeyMaster::mouseUp, this, &CalcContainer::kbdUp);
        keys_[static_cast<size_t>(index)] = key;
    }
    // When new faces are made, every key takes its new normal face and drops its lit face. With
    // the same look, SameNormalFace swaps it in; otherwise the key is given the face and
    // repainted.
    faces_.facesMade = [this](bool sameLook) {
        for (KbdKeyMaster* key : keys_) {
            QImage face = faces_.Normal(key->Index(), Settings_Vars::bDelDigit);
            // The lit face is taken again the next time a prefix shows it.
            key->picSel = QImage();
            if (sameLook) {
                key->SameNormalFace(std::move(face));
            } else {
                key->picNor = std::move(face);
                key->update();
            }
        }
    };
    faces_.keyboardsScaled = [this] {
        kbdNormal_->update();
        kbdFon_->update();
    };
}

void CalcContainer::CreateTimers() {
    PSETimer_ = new QTimer(this);
    PSETimer_->setObjectName(QStringLiteral("PSETimer"));
    PSETimer_->setInterval(kPauseTimerMs);
    PSETimer_->setSingleShot(true);
    connect(PSETimer_, &QTimer::timeout, this, &CalcContainer::PSETimer_Action);

    RSTimer_ = new QTimer(this);
    RSTimer_->setObjectName(QStringLiteral("RSTimer"));
    RSTimer_->setInterval(kRunTimerMs);
    connect(RSTimer_, &QTimer::timeout, this, &CalcContainer::RSTimer_Action);
}

void CalcContainer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The open work runs only on the first show.
    if (!opened_)
        Event_Open();
}

void CalcContainer::Event_Open() {
    // opened_ is set before the work, so a later show never repeats it.
    opened_ = true;
    Guarded("panel open", [this] {
        backFrame_->update();
        DspNumber(Calculator::dspLine);
        UpdKeyImgs();
    });
}

void CalcContainer::kbdDown(int index) {
    // An index outside keys_ is ignored.
    if (index < 0 || index >= static_cast<int>(keys_.size()))
        return;
    // After StandStill, presses are dropped.
    if (still_)
        return;
    PanelAccessible::KeyPressed(index);
    Guarded("key press", [&] {
        if (input_) {
            input_->kbdDown(index);
            return;
        }
        // Without an input, the key is only drawn pressed.
        Key(index)->down = true;
        Key(index)->update();
    });
}

void CalcContainer::kbdUp(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size()))
        return;
    Guarded("key release", [&] {
        // After StandStill, the release still draws the key up, so a key pressed before it does
        // not stay drawn down.
        if (input_ && !still_) {
            input_->kbdUp(index);
            return;
        }
        Key(index)->down = false;
        Key(index)->update();
        // The display is refreshed on release only while the panel is not still.
        if (!still_)
            Global_Variables::objCalc->UpdateDisplay();
    });
}

void CalcContainer::RSTimer_Action() {
    // A tick that arrives after StandStill stops its timer, and so does one with no input.
    if (still_) {
        RSTimer_->stop();
        return;
    }
    Guarded("run timer", [this] {
        if (input_)
            input_->RSTimer_Action();
        else
            RSTimer_->stop();
    });
}

void CalcContainer::PSETimer_Action() {
    if (still_) {
        PSETimer_->stop();
        return;
    }
    Guarded("pause timer", [this] {
        if (input_)
            input_->PSETimer_Action();
        else
            PSETimer_->stop();
    });
}

void CalcContainer::YieldToEvents() {
    if (input_)
        input_->YieldToEvents();
}

void CalcContainer::StandStill() {
    // A second call does nothing.
    if (still_)
        return;
    Guarded("stand still", [this] {
        // The input is told while still_ is false; after that, the panel is marked still and both
        // timers stop.
        if (input_)
            input_->StandStill();
    });
    still_ = true;
    RSTimer_->stop();
    PSETimer_->stop();
}

void CalcContainer::SetInput(std::unique_ptr<PanelInput> input) {
    input_ = std::move(input);
}

void CalcContainer::SetDisplayMenu(std::unique_ptr<DisplayMenu> menu) {
    menu_ = std::move(menu);
}

void CalcContainer::SetDisplayVisible(bool visible) {
    Display_->setVisible(visible);
}

void CalcContainer::StartRunTimer() {
    // The run timer repeats every 100 ms until stopped.
    RSTimer_->setSingleShot(false);
    RSTimer_->start();
}

void CalcContainer::StopRunTimer() {
    RSTimer_->stop();
}

bool CalcContainer::RunTimerActive() const {
    return RSTimer_->isActive();
}

void CalcContainer::StartPauseTimer() {
    // The pause timer fires once, 2 s after the latest start, so a restart begins the wait again.
    PSETimer_->setSingleShot(true);
    PSETimer_->start();
}

void CalcContainer::StopPauseTimer() {
    PSETimer_->stop();
}

void CalcContainer::UpdateDisplay() {
    ApplyLook(DecidePanelLook(ReadPanelView()));
}

void CalcContainer::ApplyLook(const PanelLook& look) {
    // The colour is stored before anything repaints; list views read it when they paint.
    Global_Variables::colorDsp = look.color;
    // Switched off, the panel hides its labels, display and shifted keyboard and repaints only the
    // frame.
    if (!look.on) {
        lblF_->hide();
        lblG_->hide();
        kbdFon_->hide();
        kbdFon_->setEnabled(false);
        for (custLBL* label : {lblBeg_, lblMDY_, lblSequence_, lblOdd_, lblPrgm_})
            label->hide();
        Display_->hide();
        backFrame_->update();
        if (ReaderListens::Now())
            PanelAccessible::PanelChanged();
        return;
    }
    backFrame_->update();
    Display_->show();
    // These three labels show whenever the panel is on; their texts come from the look.
    lblBeg_->show();
    lblMDY_->show();
    lblSequence_->show();
    lblF_->setVisible(look.lblF);
    lblG_->setVisible(look.lblG);
    kbdFon_->setVisible(look.kbdFon);
    kbdFon_->setEnabled(look.kbdFon);
    // Only the keys that would look different: repainting all 39 for a
    // typed digit would cost more than the rest of the refresh.
    for (KbdKeyMaster* key : keys_) {
        if (!key->ShowsCurrentLook())
            key->update();
    }
    lblBeg_->SetText(QString::fromStdString(look.begText));
    lblMDY_->SetText(QString::fromStdString(look.mdyText));
    lblSequence_->SetText(QString::fromStdString(look.seqText));
    lblOdd_->setVisible(look.lblOdd);
    lblPrgm_->setVisible(look.lblPrgm);
    // The display text is drawn only when the look asks for it.
    if (look.drawDisplayText)
        DspNumber(look.displayText);
    // The memory panel is refreshed only when the look asks for it.
    if (look.refreshMemory)
        Global_Variables::objMem->UpdValues();
    // Accessibility is told of the change only while a screen reader listens.
    if (ReaderListens::Now())
        PanelAccessible::PanelChanged();
}

} // namespace Gui
