// The calculator's front panel: the top frame with the display and the seven
// annunciators, the normal and f keyboards, the 39 keys and the program-run
// and pause timers, laid out from the design table at the current scale and
// refreshed from the engine after every key.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/frontend.h"
#include "engine/global_variables.h"
#include "panel/panel_controls.h"
#include "panel/panel_look.h"
#include "pictures/key_faces.h"

class QTimer;

namespace Gui {

// What the front-panel input does with the panel's events: the key presses
// and releases (by key index 0..38, from the mouse or a typed key) and the
// ticks of the two timers.
class PanelInput {
  public:
    virtual ~PanelInput() = default;
    virtual void kbdDown(int index) = 0;
    virtual void kbdUp(int index) = 0;
    virtual void RSTimer_Action() = 0;
    virtual void PSETimer_Action() = 0;
    // After every line of a fast-mode burst (see ::CalcContainer).
    virtual void YieldToEvents() {}
    // From now on the machine stands still (StandStill below).
    virtual void StandStill() {}
};

// The display's context menu: pops up "Copy", "Paste", a separator and
// "Clear" at a screen position and hands the chosen item's text to `chosen`;
// a dismissed menu calls nothing. It may return before the choice is made
// (the real menu does: no nested event loop inside the mouse press).
class DisplayMenu {
  public:
    virtual ~DisplayMenu() = default;
    virtual void Open(const QPoint& globalPos, std::function<void(const QString& item)> chosen) = 0;
};

class CalcContainer : public QWidget, public ::CalcContainer {
    Q_OBJECT
  public:
    explicit CalcContainer(QWidget* parent = nullptr);
    ~CalcContainer() override;

    // The one panel of the application, made on the first call, which also
    // starts reading what the panel's first paint draws (ReadPicturesAhead).
    static CalcContainer* getInstance();
    // Starts reading, off the event loop's thread, the pictures the first
    // paint draws from files of their own: the normal keyboard (behind the
    // keys and cut into their faces) and the bands of the frame.
    static void ReadPicturesAhead();

    // The controls, by their names.
    PaintCanvas* backFrame() const { return backFrame_; }
    custLBL* lblSequence() const { return lblSequence_; }
    custLBL* lblPrgm() const { return lblPrgm_; }
    custLBL* lblOdd() const { return lblOdd_; }
    custLBL* lblMDY() const { return lblMDY_; }
    custLBL* lblG() const { return lblG_; }
    custLBL* lblF() const { return lblF_; }
    custLBL* lblBeg() const { return lblBeg_; }
    imgCanvas* Display() const { return Display_; }
    imgCanvas* kbdNormal() const { return kbdNormal_; }
    imgCanvas* kbdFon() const { return kbdFon_; }
    // Key index 0..38.
    KbdKeyMaster* Key(int index) const { return keys_.at(static_cast<size_t>(index)); }
    QTimer* PSETimer() const { return PSETimer_; }
    // Where the keys' faces and the keyboards drawn whole come from.
    KeyFaces& Faces() { return faces_; }
    QTimer* RSTimer() const { return RSTimer_; }

    // Runs once, when the panel is first shown (or when its window asks):
    // draws the frame and the current display text and gives the keys their
    // faces.
    void Event_Open();
    // Places every control at `scale` (the main window's, which is less than
    // Global_Variables::scrScale where the screen has no room for that) or at
    // Global_Variables::scrScale; the display keeps that scale until the next
    // layout.
    void UpdateLayout(double scale);
    void UpdateLayout() { UpdateLayout(Global_Variables::scrScale); }
    // A key's press and release, by key index; the front-panel input decides
    // what they do. Without one a key only shows itself held.
    void kbdDown(int index);
    void kbdUp(int index);
    // Gives every key its normal face for the CLX setting, and drops the lit
    // faces, which each key takes again the first time it shows one (see
    // KeyFaces: made off the event loop once the panel has been drawn, each
    // keyboard picture read once).
    void UpdKeyImgs();

    // ::CalcContainer
    void DspNumber(const std::string& text) override;
    void SetDisplayVisible(bool visible) override;
    void UpdateDisplay() override;
    void StartRunTimer() override;
    void StopRunTimer() override;
    // Whether the run timer ticks: from R/S until the tick that stops the
    // run, which comes after the run flag is cleared.
    bool RunTimerActive() const;
    void StartPauseTimer() override;
    void StopPauseTimer() override;
    void YieldToEvents() override;

    // From now on the machine stands still, for good (the quit's saves): a
    // program running is stopped as a key stops it, and no key, release,
    // tick or display-menu item reaches the calculator any more; a key let
    // go is only drawn up.
    void StandStill();
    bool StandsStill() const { return still_; }

    // Seams: the input's handlers and the display's menu.
    void SetInput(std::unique_ptr<PanelInput> input);
    PanelInput* Input() const { return input_.get(); }
    void SetDisplayMenu(std::unique_ptr<DisplayMenu> menu);

    // Carries out a display-menu item ("Copy", "Paste" or "Clear").
    void DisplayMenuChosen(const QString& item);
    // The rendered display text; empty before the first DspNumber.
    const QImage& dspPic() const { return dspPic_; }
    // What the display shows, as a reader says it: the text last drawn
    // without the blanks around it.
    QString DisplayText() const;
    // The text last drawn, as it was given to DspNumber.
    const std::string& DrawnText() const { return displayText_; }

    // Handlers.
    void backFrame_Paint(QPainter& painter);
    void Display_Paint(QPainter& painter);
    void kbdNormal_Paint(QPainter& painter);
    void kbdFon_Paint(QPainter& painter);
    void Display_MouseDown(const QPoint& globalPos);
    void RSTimer_Action();
    void PSETimer_Action();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    // The frame, the display's labels and the display on it.
    void CreateFrameAndDisplay();
    // The keyboard canvases the keys lie on.
    void CreateKeyboards();
    // The keys, and what they do once their faces are made.
    void CreateKeys();
    void CreateTimers();
    custLBL* MakeLabel(std::string_view name, const char* text);
    void ApplyLook(const PanelLook& look);
    void FitDisplayWidth();
    // KeyFaces::Prepare for the keyboards' canvases as they are now, once
    // the panel has been drawn (before that, nothing).
    void PrepareFaces();

    static QPointer<CalcContainer> CalcObj;

    PaintCanvas* backFrame_ = nullptr;
    custLBL* lblSequence_ = nullptr;
    custLBL* lblPrgm_ = nullptr;
    custLBL* lblOdd_ = nullptr;
    custLBL* lblMDY_ = nullptr;
    custLBL* lblG_ = nullptr;
    custLBL* lblF_ = nullptr;
    custLBL* lblBeg_ = nullptr;
    imgCanvas* Display_ = nullptr;
    imgCanvas* kbdNormal_ = nullptr;
    imgCanvas* kbdFon_ = nullptr;
    std::array<KbdKeyMaster*, 39> keys_{};
    QTimer* PSETimer_ = nullptr;
    QTimer* RSTimer_ = nullptr;

    QImage dspPic_;
    std::string displayText_;
    // The frame picture stretched to the digit count and scaled to the
    // frame's size, kept until the picture, the count or the size changes:
    // the annunciators repaint the frame under them.
    QImage framePic_;
    // What the frame is composed from: the bands of its picture that the
    // slices read (see FrameBands), once they are read.
    QImage frameColumns_;
    qint64 framePicSource_ = 0;
    int64_t framePicDigits_ = -1;
    bool opened_ = false;
    // The scale of the last layout.
    double scale_ = Global_Variables::scrScale;
    // Set once the f and g faces are being made, after the first paint.
    bool litFacesPrepared_ = false;
    KeyFaces faces_;
    std::unique_ptr<PanelInput> input_;
    bool still_ = false;
    std::unique_ptr<DisplayMenu> menu_;
};

} // namespace Gui
