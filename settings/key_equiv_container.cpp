#include "key_equiv_container.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/typed_keys.h"
#include "panel/panel_accessible.h"
#include "pictures/design_table.h"
#include "pictures/pictures.h"
#include "settings/settings_accessible.h"
#include "settings/settings_host.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/readable_text.h"

namespace Gui {

namespace {

constexpr QSize kPanelSize{600, 280};
constexpr QRect kKeyboardRect{0, 0, 600, 240};
constexpr QColor kPanelColour{70, 70, 70};
constexpr int kFieldWidth = 45;
// A field covers its key's front face, from the lower edge of the key's top
// face (87 of 140 design units down, 21.75 pixels at a quarter) to the
// key's bottom: above it the key's caption shows whole, descenders (the g
// of the blue key, yˣ's y) included; below it the band carries the next
// row's legends and the "CLEAR" bracket. Where the key's bottom falls
// within a pixel, the field takes that pixel too, which the front face's
// lowest ink (the j of CFj) reaches at a fractional pixel ratio.
constexpr int kFieldHeight = 13;
// The largest bold font whose line fits a field: its capitals clear of the
// focus frame's top, its descenders within the field.
constexpr int kFieldFontPixels = 11;
constexpr QColor kFieldColour{255, 255, 169};
constexpr QColor kInkColour{1, 1, 1};
// Width of the frame a field draws inside its edge while it holds the focus.
constexpr int kFocusFrame = 2;
// The hatching of a field whose character another key took: 7.4:1 on the
// field's fill.
constexpr QColor kLostMark{170, 0, 0};
// The news line, left of "Clear Key" below the keyboard: white on the
// panel's grey, 9.4:1.
constexpr QRect kNewsRect{4, 241, 240, 38};
constexpr QColor kNewsColour{255, 255, 255};
constexpr int kNewsLeastPixels = 8;

class KeyboardCanvas final : public QWidget {
  public:
    KeyboardCanvas(KeyEquivContainer& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.keyboard_Paint(painter);
    }

  private:
    KeyEquivContainer& owner_;
};

// A field's place over its key in the quarter-size keyboard: left edge and
// width a quarter of the key's, bottom edge the key's, so the field covers
// the key's front face and no more. Fractions are dropped, but for the
// bottom edge's, which the field covers.
QRect FieldPlace(int index) {
    const PanelDesign::Rect& key = PanelDesign::kKeys[static_cast<size_t>(index)].rect;
    const double bottom = (key.top - PanelDesign::kKeyboardTop + key.height) * 240 / 960.0;
    const auto top = static_cast<int>(bottom - kFieldHeight);
    return {static_cast<int>(0.25 * key.left), top, static_cast<int>(0.25 * key.width),
            static_cast<int>(std::ceil(bottom)) - top};
}

// Alt+C: "Clear Key"'s mnemonic.
bool IsClearKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return mods == Qt::AltModifier && event.key() == Qt::Key_C;
}

bool IsFocusMove(const QKeyEvent& event) {
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

} // namespace

KeyField::KeyField(KeyEquivContainer& owner, int index, QWidget* parent)
    : QLineEdit(QString::fromStdString(owner.keyAscii().LabelOf(index)), parent), owner_(owner),
      index_(index) {
    setObjectName(QStringLiteral("efT(%1)").arg(index));
    // Named by the key it stands on, its text the character: the settings
    // window's accessible interfaces say so. Made with the character it
    // shows: every text set later is told to a screen reader, and a field
    // being built has nothing to tell.
    setFixedSize(kFieldWidth, kFieldHeight);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    QFont bold = font();
    bold.setPixelSize(kFieldFontPixels);
    bold.setBold(true);
    setFont(bold);
    Restyle();
    // No caret: the field is never edited as text, and one drawn over the
    // selection (inverted, as the toolkit draws it) cannot be read there.
    // The focus frame shows where the next character goes.
    setReadOnly(true);

    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusPolicy(Qt::StrongFocus);
    // The field's text is the editor's to write: no pasting, dropping or
    // composing text into it.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Any edit that bypasses the key handler (the middle button pastes the X
    // selection) gives way to the label of the key's character.
    connect(this, &QLineEdit::textEdited, this, [this] {
        SettingsAccessible::SetFieldText(this, QString::fromStdString(owner_.keyAscii().LabelOf(index_)));
    });
}

bool KeyField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A character typed here is the key's new equivalent, not a shortcut;
        // Alt+C is "Clear Key" for this very field, not for the field chosen
        // before.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() || IsClearKey(*key)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsFocusMove(*key)) {
            // In a field clicked or cleared with Alt+C, Tab is the key's new
            // character. Anywhere else it moves the focus along the window's
            // tab order, which runs through the fields: a field reached with
            // the keyboard, or given a character, must not take Tab and keep
            // the focus. Shift+Tab always moves back, so a field that takes
            // Tab can be left without the mouse.
            const bool plainTab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
            if (plainTab && owner_.TakesTab(index_)) {
                owner_.efT_KeyDown(index_, QStringLiteral("\t"));
            } else {
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                owner_.FocusMoved();
            }
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KeyField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        Restyle();
    }
}

void KeyField::Restyle() {
    // The selection in the desktop's colours, its fill brought to 4.5:1 with
    // the selected text where the desktop's falls short (white on Fusion's
    // #308CC6 reads 3.7:1).
    const QPalette desktop = parentWidget() != nullptr ? parentWidget()->palette() : palette();
    const QColor text = desktop.color(QPalette::HighlightedText);
    const QColor fill =
        ReadableText::InkOn(desktop.color(QPalette::Highlight), text, ReadableText::kTextContrast);
    const QString sheet = QStringLiteral("QLineEdit { background: rgb(255, 255, 169); color: rgb(1, 1, 1); "
                                         "border: none; padding: 0px; selection-background-color: %1; "
                                         "selection-color: %2; }")
                              .arg(fill.name(), text.name());
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
}

void KeyField::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (IsFocusMove(*event)) {
        return; // with Ctrl or Alt held: still never a character
    }
    if (IsClearKey(*event)) {
        owner_.efT_ClearKey(index_);
        return;
    }
    if (!owner_.efT_KeyDown(index_, event->text())) {
        event->ignore(); // on to the window, which closes
    }
}

void KeyField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    owner_.efT_MouseDown(index_);
}

void KeyField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    owner_.FocusMoved();
}

void KeyField::focusOutEvent(QFocusEvent* event) {
    // A message box or another window takes the focus only for a while; it
    // comes back to this field without a new click.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        owner_.FieldLeft(index_);
    }
    QLineEdit::focusOutEvent(event);
    update(); // the focus frame runs along the whole edge
}

void KeyField::enterEvent(QEnterEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QLineEdit::enterEvent(event);
}

void KeyField::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    QLineEdit::leaveEvent(event);
}

void KeyField::paintEvent(QPaintEvent* event) {
    // Few fonts carry the Return label's arrow: where the field's font and
    // its fallbacks lack it, the common return arrow stands in on screen.
    // The label itself stays as it is; the key's help tag shows the same
    // stand-in.
    static const QString returnMark(QChar(0x2B90));
    if (text() != returnMark || QFontMetrics(font()).inFont(returnMark.at(0))) {
        QLineEdit::paintEvent(event);
    } else {
        PaintReturnStandIn();
    }
    if (owner_.LostKey() == index_ && text().isEmpty()) {
        // Hatched: this key's character went to another key.
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(kLostMark, Qt::BDiagPattern));
    }
    // The fields have no border and no caret of their own: a frame inside
    // the edge tells which key the next typed character goes to. It stays
    // while another window is active, since the focus comes back here.
    if (window()->focusWidget() == this) {
        QPainter painter(this);
        const QRect inner = rect().adjusted(kFocusFrame, kFocusFrame, -kFocusFrame, -kFocusFrame);
        painter.setClipRegion(QRegion(rect()).subtracted(inner));
        // The desktop's highlight colour, as near as it stands out from the
        // field's own fill.
        painter.fillRect(rect(), ReadableText::InkOn(palette().color(QPalette::Highlight), kFieldColour,
                                                     ReadableText::kMarkContrast));
    }
}

void KeyField::PaintReturnStandIn() {
    // Drawn as the line edit draws its own text: centred, and highlighted
    // while selected.
    const QString arrow(QChar(0x21B5));
    QPainter painter(this);
    painter.fillRect(rect(), kFieldColour);
    painter.setFont(font());
    QColor ink = kInkColour;
    if (hasSelectedText()) {
        painter.fillRect(painter.fontMetrics().boundingRect(rect(), Qt::AlignCenter, arrow),
                         palette().color(QPalette::Highlight));
        ink = palette().color(QPalette::HighlightedText);
    }
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, arrow);
}

KeyEquivContainer::KeyEquivContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kbdEquiv"));
    setFixedSize(kPanelSize);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPanelColour);
    setPalette(colours);
    setFocusPolicy(Qt::NoFocus);
    // The fields are made showing the current equivalents.
    keyAscii_.Load(Settings_Vars::keyAsciiEquiv ? *Settings_Vars::keyAsciiEquiv
                                                : Settings_Vars::KeyEquivMap{});
    CreateControls();
}

void KeyEquivContainer::CreateControls() {
    // Creation order is stacking order: the fields lie above the canvas and
    // the marker, so a selected field leaves a red frame around itself.
    keyboard_ = new KeyboardCanvas(*this, this);
    keyboard_->setObjectName(QStringLiteral("keyboard"));
    keyboard_->setGeometry(kKeyboardRect);
    keyboard_->setFocusPolicy(Qt::NoFocus);

    keySelect_ = new QFrame(keyboard_);
    keySelect_->setObjectName(QStringLiteral("keySelect"));
    keySelect_->setGeometry(8, 8, 49, 22);
    keySelect_->setAutoFillBackground(true);
    QPalette red = keySelect_->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    keySelect_->setPalette(red);
    keySelect_->setFocusPolicy(Qt::NoFocus);
    keySelect_->hide();

    efT_[30] = new KeyField(*this, 30, keyboard_);

    // Alt+C from inside a field clears that field's key; anywhere else it
    // presses the button.
    ClrClear_ = new QPushButton(QStringLiteral("&Clear Key"), this);
    ClrClear_->setObjectName(QStringLiteral("ClrClear"));
    ClrClear_->setGeometry(250, 250, 100, 20);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(12);
    ClrClear_->setFont(verdana);
    FittedFonts::FitButtons({ClrClear_});
    ClrClear_->setToolTip(QStringLiteral("Clears the selected key equivalence"));
    ClrClear_->setAutoDefault(false);
    // A click leaves the focus in the field, where typing goes on; Tab
    // still reaches the button, and Space there clears the chosen key.
    ClrClear_->setFocusPolicy(Qt::TabFocus);
    connect(ClrClear_, &QPushButton::clicked, this, &KeyEquivContainer::ClrClear_Action);
    DescribeClearKey();

    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        if (index != 30) {
            efT_[static_cast<size_t>(index)] = new KeyField(*this, index, this);
        }
    }

    // Beside "Clear Key", the news of the last edit: which key got which
    // character, which lost it, what Defaults did.
    newsBar_ = new QWidget(this);
    newsBar_->setObjectName(QStringLiteral("newsBar"));
    newsBar_->setGeometry(kNewsRect);
    lblNews_ = new QLabel(newsBar_);
    lblNews_->setObjectName(QStringLiteral("lblNews"));
    lblNews_->setGeometry(QRect(QPoint(0, 0), kNewsRect.size()));
    lblNews_->setWordWrap(true);
    lblNews_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblNews_->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette light = lblNews_->palette();
    light.setColor(QPalette::WindowText, kNewsColour);
    lblNews_->setPalette(light);
}

void KeyEquivContainer::Tell(const QString& news) {
    // The window's font, brought down until the news shows whole.
    QFont font = newsBar_->font();
    const QSize room = kNewsRect.size();
    for (;;) {
        const QRect needed =
            QFontMetrics(font, lblNews_).boundingRect(QRect(QPoint(0, 0), room), Qt::TextWordWrap, news);
        const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        if ((needed.width() <= room.width() && needed.height() <= room.height()) ||
            size <= kNewsLeastPixels) {
            break;
        }
        font.setPixelSize(size - 1);
    }
    lblNews_->setFont(font);
    lblNews_->setText(news);
    SettingsAccessible::TellNews(lblNews_);
}

KeyField* KeyEquivContainer::efT(int index) const {
    return efT_.at(static_cast<size_t>(index));
}

QList<QWidget*> KeyEquivContainer::TabChain() const {
    // Row by row, left to right, as the fields stand over their keys: ENTER,
    // which reaches down through two rows, is read with the row its field
    // stands in.
    std::array<int, KeyEquiv::kKeyCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        const QRect first = FieldPlace(a);
        const QRect second = FieldPlace(b);
        return std::pair(first.top(), first.left()) < std::pair(second.top(), second.left());
    });
    QList<QWidget*> chain;
    for (const int index : order) {
        chain.append(efT(index));
    }
    chain.append(ClrClear_);
    return chain;
}

void KeyEquivContainer::Event_Open() {
    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        const QRect place = FieldPlace(index);
        KeyField* field = efT(index);
        field->setFixedSize(place.size());
        field->move(place.topLeft());
    }
    BuildCurrentEquiv();
}

void KeyEquivContainer::BuildCurrentEquiv() {
    keyAscii_.Load(Settings_Vars::keyAsciiEquiv ? *Settings_Vars::keyAsciiEquiv
                                                : Settings_Vars::KeyEquivMap{});
    MarkLost(-1, -1);
    ShowLabels();
}

void KeyEquivContainer::ShowLabels() {
    // Only the fields whose character changed: each text set is told to a
    // screen reader, changed or not.
    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        const QString label = QString::fromStdString(keyAscii_.LabelOf(index));
        if (efT(index)->text() != label) {
            SettingsAccessible::SetFieldText(efT(index), label);
        }
    }
}

void KeyEquivContainer::UpdKeyEquiv() {
    Settings_Vars::keyAsciiEquiv = std::make_shared<Settings_Vars::KeyEquivMap>(keyAscii_.ToMap());
    ShowLabels();
    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        Host().SetKeyHelpTag(index, keyAscii_.LabelOf(index));
    }
}

void KeyEquivContainer::keyboard_Paint(QPainter& painter) {
    const QRect area = keyboard_->rect();
    painter.eraseRect(area);
    // The keyboard with its normal faces, one pixel per design unit, shared
    // with the front panel.
    const QImage* picture = PictureCache::Shared().Get("KxCxN");
    if (picture == nullptr) {
        PaintMissing(painter, QRectF(area), "KxCxN");
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, *picture, picture->rect());
}

bool KeyEquivContainer::efT_KeyDown(int index, const QString& text) {
    // Shift, the arrows and the function keys type nothing.
    if (text.isEmpty()) {
        return true;
    }
    const int64_t code = text.at(0).unicode();
    if (!KeyEquiv::TakesTyped(code, keyIdx_ == index)) {
        return false;
    }
    // Typing into a field chooses it, whatever becomes of the character.
    Choose(index);
    const int64_t had = keyAscii_.Code(index);
    const int tookFrom = keyAscii_.KeyWith(TypedKeys::Fold(code));
    switch (keyAscii_.Assign(index, code)) {
    case KeyEquiv::Edit::Assigned:
        MarkLost(tookFrom != index ? tookFrom : -1, index);
        UpdKeyEquiv();
        if (keyAscii_.Code(index) != had) {
            Tell(SettingsAccessible::KeyGiven(index, keyAscii_.Code(index), lostIdx_));
        }
        break;
    case KeyEquiv::Edit::SpaceRefused:
        // The alert is modal: it waits for the event loop.
        QTimer::singleShot(0, [] {
            Global_Methods::RaiseError("The Space Key is not allowed.",
                                       "It is used for spoken feedback, if it is enabled.");
            Global_Methods::ShowErrorMessage();
        });
        break;
    case KeyEquiv::Edit::NotAllowed:
        Host().ShowMessage("Key not allowed ");
        break;
    case KeyEquiv::Edit::NoSuchKey:
        break;
    }
    return true;
}

void KeyEquivContainer::efT_MouseDown(int index) {
    KeyField* field = efT(index);
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    ChooseTakingTab(index);
}

void KeyEquivContainer::ChooseTakingTab(int index) {
    takesTabIdx_ = index;
    Choose(index);
}

void KeyEquivContainer::Choose(int index) {
    // The marker lies in the canvas, whose origin is the panel's.
    const QRect frame = efT(index)->geometry().adjusted(-2, -2, 2, 2);
    if (keyIdx_ == index && keySelect_->geometry() == frame && !keySelect_->isHidden()) {
        return;
    }
    keyIdx_ = index;
    keySelect_->setGeometry(frame);
    keySelect_->show();
    DescribeClearKey();
}

void KeyEquivContainer::DescribeClearKey() {
    // A reader user learns which key the button clears before pressing it.
    const QString description =
        keyIdx_ < 0
            ? QStringLiteral("No key chosen yet: click a key field, or type a character into one")
            : QStringLiteral("Clears the character of the %1 key").arg(PanelAccessible::KeyName(keyIdx_));
    if (ClrClear_->accessibleDescription() != description) {
        ClrClear_->setAccessibleDescription(description);
    }
}

int KeyEquivContainer::FocusedField() const {
    const auto* field = qobject_cast<const KeyField*>(window()->focusWidget());
    return field != nullptr && efT(field->Index()) == field ? field->Index() : -1;
}

bool KeyEquivContainer::TakesTab(int index) const {
    return takesTabIdx_ == index && FocusedField() == index;
}

void KeyEquivContainer::FocusMoved() {
    // Tab is a character only in the field clicked or cleared, until the
    // focus leaves.
    const int focused = FocusedField();
    if (takesTabIdx_ >= 0 && focused != takesTabIdx_) {
        takesTabIdx_ = -1;
    }
    // A line edit repaints only its text when the focus comes or goes: the
    // focus frame along the edges needs the fields repainted whole.
    for (KeyField* field : efT_) {
        field->update();
    }
}

void KeyEquivContainer::FieldLeft(int index) {
    if (takesTabIdx_ == index) {
        takesTabIdx_ = -1;
    }
}

void KeyEquivContainer::MarkLost(int index, int takenBy) {
    const int before = std::exchange(lostIdx_, index);
    if (before >= 0 && before != index) {
        efT(before)->setToolTip(QString());
        efT(before)->update();
    }
    if (index >= 0) {
        efT(index)->setToolTip(
            QStringLiteral("Its character went to the %1 key").arg(PanelAccessible::KeyName(takenBy)));
        efT(index)->update();
    }
}

void KeyEquivContainer::efT_ClearKey(int index) {
    ChooseTakingTab(index);
    ClrClear_Action();
}

void KeyEquivContainer::ClrClear_Action() {
    const int index = keyIdx_;
    if (index < 0) {
        return;
    }
    const int64_t code = keyAscii_.Clear(index);
    MarkLost(-1, -1);
    if (!efT(index)->text().isEmpty()) {
        SettingsAccessible::SetFieldText(efT(index), QString());
    }
    Host().SetKeyHelpTag(index, std::string{});
    Tell(SettingsAccessible::KeyCleared(index));
    if (code != KeyEquiv::kNone && Settings_Vars::keyAsciiEquiv &&
        Settings_Vars::keyAsciiEquiv->contains(code)) {
        // A new table without that one entry: whoever holds the old one keeps it.
        auto table = std::make_shared<Settings_Vars::KeyEquivMap>(*Settings_Vars::keyAsciiEquiv);
        table->erase(code);
        Settings_Vars::keyAsciiEquiv = std::move(table);
    }
}

} // namespace Gui
