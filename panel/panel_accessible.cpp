#include "panel_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <utility>
#include <vector>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/key_dispatcher.h"
#include "panel/calc_container.h"
#include "panel/display_reading.h"
#include "panel/glyph_walk.h"
#include "panel/help_tags.h"
#include "panel/panel_controls.h"
#include "toolkit/reader_listens.h"
#include "toolkit/reader_text_pieces.h"

namespace Gui {

namespace {

// Each key as a listener hears it, by key index: its top legend, its f
// function (the band above it) and its g function (its front face). Symbols
// that a speech synthesizer reads as something else or as nothing are
// spelled out; the letters and abbreviations are read as they are printed.
struct SpokenKey {
    const char* name;
    const char* f;
    const char* g;
};

constexpr std::array<SpokenKey, 39> kSpokenKeys{{
    {"0", "", "x bar"},
    {"1", "", "x estimate, r"},
    {"2", "", "y estimate, r"},
    {"3", "", "n factorial"},
    {"4", "", "D.MY"},
    {"5", "", "M.DY"},
    {"6", "", "x bar weighted"},
    {"7", "", "BEG"},
    {"8", "", "END"},
    {"9", "", "MEM"},
    {"divide", "", ""},
    {"n", "AMORT", "12 times"},
    {"i", "INT", "12 divide"},
    {"PV", "NPV", "CF 0"},
    {"PMT", "RND", "CF j"},
    {"FV", "IRR", "N j"},
    {"CHS", "RPN", "DATE"},
    {"times", "", "x squared"},
    {"y to the x", "PRICE", "square root of x"},
    {"1 over x", "YTM", "e to the x"},
    {"percent of total", "SL", "LN"},
    {"delta percent", "SOYD", "FRAC"},
    {"percent", "DB", "INTG"},
    {"EEX", "ALG", "delta days"},
    {"minus", "", ""},
    {"R/S", "P/R", "PSE"},
    {"SST", "clear sigma", "BST"},
    {"R down", "clear PRGM", "GTO"},
    {"x exchange y", "clear FIN", "x less than or equal to y"},
    {"CLX", "clear REG", "x equals 0"},
    {"ENTER", "PREFIX", ""},
    {"plus", "", "last x"},
    {"ON", "", ""},
    {"f", "", ""},
    {"g", "", ""},
    {"STO", "", "open parenthesis"},
    {"RCL", "", "close parenthesis"},
    {"decimal point", "SCI", "s"},
    {"sigma plus", "", "sigma minus"},
}};

constexpr int kPointKey = 37;

// The display's word while a program runs, as drawn and as said.
const QString kRunningDrawn = QStringLiteral("RUNNIN9");
const QString kRunning = QStringLiteral("RUNNING");

// A help tag (the character that types a key) as a listener hears it,
// whichever arrow the tag shows for Return.
QString SpokenCharacter(const QString& tag) {
    return QString::fromStdString(HelpTags::Spoken(tag.toStdString()));
}

class KeyAccessible final : public QAccessibleWidget {
  public:
    explicit KeyAccessible(KbdKeyMaster* key) : QAccessibleWidget(key, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return PanelAccessible::KeyName(Key()->Index());
        if (t == QAccessible::Description) {
            QStringList parts;
            if (const QString functions = PanelAccessible::KeyFunctions(Key()->Index()); !functions.isEmpty())
                parts << functions;
            if (const QString typed = SpokenCharacter(Key()->toolTip()); !typed.isEmpty())
                parts << QStringLiteral("typed as ") + typed;
            return parts.join(QStringLiteral("; "));
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        // Pressed and let go, as a click on it.
        if (action == pressAction() && Key()->isEnabled()) {
            emit Key()->mouseDown(Key()->Index());
            emit Key()->mouseUp(Key()->Index());
        }
    }

  private:
    KbdKeyMaster* Key() const { return static_cast<KbdKeyMaster*>(widget()); }
};

// The display's number as a read-only text. The display itself is named by
// the same text, so that a reader walking the window says the number too;
// the keyboard capture, where the focus stays while keys are typed, is the
// calculator's entry and reads the same text; its description carries what
// a key changed at the moment the reader is told.
class ShownText final : public QAccessibleWidget, public TextPieces::OneLineText {
  public:
    ShownText(QWidget* widget, QAccessible::Role role, QString name)
        : QAccessibleWidget(widget, role), name_(std::move(name)) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || (t == QAccessible::Name && name_.isEmpty()))
            return Whole();
        if (t == QAccessible::Name)
            return name_;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    // QAccessibleTextInterface: the cursor at the end; in the entry, the
    // part last told is selected while the entry has the focus.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && selectionCount() == 1)
            *end = toldLength;
    }
    int selectionCount() const override {
        return widget() == entry && toldLength > 0 && entry->hasFocus() ? 1 : 0;
    }
    int cursorPosition() const override { return characterCount(); }
    // Each character in the box of the glyph the display draws it with, on
    // the screen (the entry is not drawn: its characters are the display's,
    // those of its note before the display's first); the end, where a caret
    // stands, an empty box just after the last; none off the text.
    QRect characterRect(int offset) const override;
    // The character drawn where the point is, or the nearest along the
    // display's line; none off the display.
    int offsetAtPoint(const QPoint& point) const override;
    // The rest of the text interface is a one-line text's: a number, a line
    // number and key codes are the display's words.
    using OneLineText::text;

    static inline QPointer<const CalcContainer> shownBy;
    static inline QPointer<QWidget> entry;
    // The note last told, which the entry reads before the display while
    // `toldHolds`: from the telling until the panel changes again or the
    // focus leaves the entry. Otherwise the entry reads what the panel
    // shows now.
    static inline QString note;
    static inline bool toldHolds = false;
    // The first characters of the entry's text, last told; none while
    // nothing is (a typed digit).
    static inline int toldLength = 0;

  private:
    QString Whole() const override;

    // Where each character is, and the end, on the screen.
    struct Boxes {
        std::vector<QRect> characters;
        QRect end;
        // The display's characters in its picture.
        std::vector<Geometry::Rect> drawn;
        // Where the display's text starts in this one's, and how the
        // display picture's pixels map to the screen.
        int displayAt = 0;
        QRect display;
        double across = 0;
        double down = 0;
    };
    Boxes Placed() const;

    QString name_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(KbdKeyMaster::staticMetaObject.className())) {
        if (auto* key = qobject_cast<KbdKeyMaster*>(object))
            return new KeyAccessible(key);
    } else if (className == QLatin1String(imgCanvas::staticMetaObject.className())) {
        const CalcContainer* panel = ShownText::shownBy;
        if (panel != nullptr && object == panel->Display())
            return new ShownText(panel->Display(), QAccessible::StaticText, QString());
    } else if (object != nullptr && object == ShownText::entry) {
        return new ShownText(ShownText::entry, QAccessible::EditableText, QStringLiteral("Calculator"));
    }
    return nullptr;
}

// What was told stays selected only until the focus leaves the entry: a
// reader coming back would read it as the user's selection.
class ToldForgotten final : public QObject {
  public:
    explicit ToldForgotten(QObject* entry) : QObject(entry) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && watched == ShownText::entry) {
            ShownText::toldLength = 0;
            ShownText::toldHolds = false;
        }
        return false;
    }
};

// What the reader was last told of, and the key pressed since.
struct Telling {
    PanelAccessible::Heard heard;
    bool known = false;
    bool queued = false;
    // The key pressed since the last telling (-1: none), the character
    // typed for it, and what its press was.
    int key = -1;
    QString typed;
    char32_t pendingTyped = 0;
    KeyDispatch::Kind kind = KeyDispatch::Kind::Ignored;
    std::string seq;
    // The last telling showed a held key's view (MEM, PREFIX, BST), which
    // the key's release takes away again.
    bool heldView = false;
};

Telling& CurrentTelling() {
    static Telling told;
    return told;
}

PanelAccessible::Heard HeardNow(const CalcContainer& panel) {
    PanelAccessible::Heard heard;
    heard.off = Global_Variables::bOFF;
    if (heard.off)
        return heard;
    heard.display = panel.DisplayText();
    heard.f = !panel.lblF()->isHidden();
    heard.g = !panel.lblG()->isHidden();
    heard.begin = panel.lblBeg()->text();
    heard.date = panel.lblMDY()->text();
    heard.odd = !panel.lblOdd()->isHidden();
    heard.prgm = !panel.lblPrgm()->isHidden();
    heard.running = Calculator::bPrgRun;
    return heard;
}

QString ShownText::Whole() const {
    const CalcContainer* panel = shownBy;
    const QString display = panel != nullptr ? panel->DisplayText() : QString();
    if (widget() != entry)
        return display;
    if (toldHolds || panel == nullptr)
        return PanelAccessible::EntryText(note, display);
    return PanelAccessible::EntryText(PanelAccessible::ShownNote(HeardNow(*panel)), display);
}

ShownText::Boxes ShownText::Placed() const {
    Boxes placed;
    const CalcContainer* panel = shownBy;
    if (panel == nullptr || panel->dspPic().isNull())
        return placed;
    const QWidget* display = panel->Display();
    const QSize picture = panel->dspPic().size();
    placed.display = QRect(display->mapToGlobal(QPoint(0, 0)), display->size());
    placed.across = static_cast<double>(display->width()) / picture.width();
    placed.down = static_cast<double>(display->height()) / picture.height();
    const auto onScreen = [&](const Geometry::Rect& box) {
        const int left = qRound(box.left * placed.across);
        const int top = qRound(box.top * placed.down);
        return QRect(placed.display.left() + left, placed.display.top() + top,
                     qRound((box.left + box.width) * placed.across) - left,
                     qRound((box.top + box.height) * placed.down) - top);
    };
    const QString read = panel->DisplayText();
    placed.drawn = DisplayReading::Boxes(panel->DrawnText(), read);
    const std::vector<Geometry::Rect>& boxes = placed.drawn;
    placed.end = onScreen(DisplayReading::End(boxes));
    const QString whole = Whole();
    placed.displayAt = read.isEmpty() || !whole.endsWith(read) ? static_cast<int>(whole.size())
                                                               : static_cast<int>(whole.size() - read.size());
    const QRect before =
        boxes.empty() ? placed.end : onScreen({boxes.front().left, 0, 0, GlyphWalk::kCellHeight});
    placed.characters.assign(static_cast<size_t>(placed.displayAt), before);
    for (const Geometry::Rect& box : boxes)
        placed.characters.push_back(onScreen(box));
    placed.characters.resize(static_cast<size_t>(whole.size()), before);
    return placed;
}

QRect ShownText::characterRect(int offset) const {
    const Boxes placed = Placed();
    if (offset >= 0 && static_cast<size_t>(offset) < placed.characters.size())
        return placed.characters[static_cast<size_t>(offset)];
    return offset == characterCount() ? placed.end : QRect();
}

int ShownText::offsetAtPoint(const QPoint& point) const {
    const Boxes placed = Placed();
    if (!placed.display.contains(point) || placed.across <= 0 || placed.down <= 0)
        return -1;
    const QPointF inPicture((point.x() - placed.display.left() + 0.5) / placed.across,
                            (point.y() - placed.display.top() + 0.5) / placed.down);
    const int offset = DisplayReading::OffsetAt(placed.drawn, static_cast<int>(inPicture.x()),
                                                static_cast<int>(inPicture.y()));
    return offset < 0 ? -1 : placed.displayAt + offset;
}

// The key pressed since the last telling, as it bears on what is told.
PanelAccessible::Press PressOf(const Telling& told) {
    PanelAccessible::Press press;
    if (told.key < 0)
        return press;
    press.digitTyped = Calculator::bEdit && ((told.key >= 0 && told.key <= 9) || told.key == kPointKey);
    press.completed = told.kind == KeyDispatch::Kind::Run || told.kind == KeyDispatch::Kind::Store ||
                      told.kind == KeyDispatch::Kind::Immediate;
    press.echoed = told.typed;
    // The help page opens outside the window, in the system's browser.
    if (told.seq == "42|41")
        press.note = QStringLiteral("Show Help view");
    return press;
}

void Tell() {
    Telling& told = CurrentTelling();
    told.queued = false;
    const CalcContainer* panel = ShownText::shownBy;
    // A run asked to stop stops at the timer's next tick, which ends the
    // entry of the number its last line began: the stop is told then, once.
    if (panel == nullptr || (!Calculator::bPrgRun && panel->RunTimerActive()))
        return;
    const PanelAccessible::Heard now = HeardNow(*panel);
    const bool keyPressed = told.key >= 0;
    const PanelAccessible::Press press = PressOf(told);
    told.key = -1;
    const bool heldView = std::exchange(told.heldView, false);
    if (told.known && now == told.heard && !press.completed)
        return;
    if (!told.known && !keyPressed) {
        // What the panel first shows, which a reader reads as the focus
        // comes to the entry.
        told.heard = now;
        told.known = true;
        return;
    }
    // Before the first change told, a reader has heard the display only.
    PanelAccessible::Told news = told.known ? PanelAccessible::Announcement(told.heard, now, press)
                                            : PanelAccessible::Told{press.note, !press.digitTyped};
    // The view a held key showed goes with the key's release: what comes
    // back was there before, and telling it would cut off the view.
    if (heldView && !keyPressed && !Global_Variables::buUpEvent)
        news = {};
    told.heard = now;
    told.known = true;
    // SST shows its line while held too, and its release steps.
    told.heldView = Global_Variables::buUpEvent && Calculator::LastFn != "SST";
    const QString said = news.Said(now);
    ShownText::note = news.note;
    ShownText::toldHolds = !said.isEmpty();
    ShownText::toldLength = 0;
    QWidget* entry = ShownText::entry;
    // Only where the focus is: a reader says nothing of an entry it is not
    // in. The text put in is what is told, selected, and nothing is said to
    // be taken out: a reader tells a deletion of the text it last saw
    // selected as the selection deleted.
    if (entry == nullptr || !entry->hasFocus() || !ReaderListens::Now())
        return;
    ShownText::toldLength = static_cast<int>(said.size());
    QAccessibleTextInsertEvent put(
        entry, 0,
        said.isEmpty() ? PanelAccessible::EntryText(PanelAccessible::ShownNote(now), now.display) : said);
    ReaderListens::Send(put);
}

} // namespace

namespace PanelAccessible {

QString KeyName(int index) {
    if (index < 0 || index >= static_cast<int>(kSpokenKeys.size()))
        return {};
    return QString::fromUtf8(kSpokenKeys[static_cast<size_t>(index)].name);
}

QString KeyFunctions(int index) {
    if (index < 0 || index >= static_cast<int>(kSpokenKeys.size()))
        return {};
    const SpokenKey& key = kSpokenKeys[static_cast<size_t>(index)];
    QStringList parts;
    if (*key.f != '\0')
        parts << QStringLiteral("f: ") + QString::fromUtf8(key.f);
    if (*key.g != '\0')
        parts << QStringLiteral("g: ") + QString::fromUtf8(key.g);
    return parts.join(QStringLiteral(", "));
}

QString SpokenDisplay(const QString& shown) {
    const QString spoken = shown.simplified();
    if (spoken.startsWith(QLatin1Char('+')))
        return SpokenProgramLine(spoken.mid(1));
    return spoken == kRunningDrawn ? kRunning : spoken;
}

QString SpokenProgramLine(const QString& line) {
    const QString spoken = line.simplified();
    const qsizetype comma = spoken.indexOf(QLatin1Char(','));
    if (comma < 0)
        return spoken;
    // After the line number, the key codes; a GTO line's are joined by
    // commas, which a voice reads as one number.
    QString codes = spoken.mid(comma + 1);
    codes.replace(QLatin1Char(','), QLatin1Char(' '));
    codes = codes.simplified();
    return spoken.left(comma + 1) + (codes.isEmpty() ? QString() : QStringLiteral(" ") + codes);
}

QString SpokenKeys(const QString& keys) {
    QString spoken = keys;
    spoken.remove(QLatin1Char('['));
    spoken.remove(QLatin1Char(']'));
    return spoken.simplified();
}

QString Told::Said(const Heard& now) const {
    return EntryText(note, display ? now.display : QString());
}

Told Announcement(const Heard& before, const Heard& now, const Press& press) {
    QStringList said;
    if (!press.note.isEmpty())
        said << press.note;
    if (now.off) {
        if (!before.off)
            said << QStringLiteral("OFF");
        return {said.join(QStringLiteral(", ")), false};
    }
    if (before.off)
        return {said.join(QStringLiteral(", ")), true};
    const auto lit = [&](bool was, bool is, const char* name, bool toldOut) {
        const QString text = QString::fromUtf8(name);
        if (is && !was && text.compare(press.echoed, Qt::CaseInsensitive) != 0)
            said << text;
        else if (was && !is && toldOut)
            said << text + QStringLiteral(" off");
    };
    lit(before.f, now.f, "f", false);
    lit(before.g, now.g, "g", false);
    if (now.begin != before.begin)
        said << now.begin;
    if (now.date != before.date)
        said << now.date;
    lit(before.odd, now.odd, "C", true);
    lit(before.prgm, now.prgm, "PRGM", true);
    const bool stopped = before.running && !now.running;
    if (stopped)
        said << QStringLiteral("STOP");
    bool display = now.display != before.display && !press.digitTyped;
    // The run goes on after a pause, as it was told when it started.
    if (before.running && now.running && now.display == kRunning)
        display = false;
    // A run's result; and a key that ended a sequence and changed nothing
    // told says what the display shows.
    if (stopped || (said.isEmpty() && !display && press.completed && !press.digitTyped))
        display = true;
    return {said.join(QStringLiteral(", ")), display};
}

QString ShownNote(const Heard& now) {
    if (now.off)
        return QStringLiteral("OFF");
    QStringList lit;
    if (now.f)
        lit << QStringLiteral("f");
    if (now.g)
        lit << QStringLiteral("g");
    if (now.odd)
        lit << QStringLiteral("C");
    if (now.prgm)
        lit << QStringLiteral("PRGM");
    return lit.join(QStringLiteral(", "));
}

QString EntryText(const QString& note, const QString& display) {
    if (note.isEmpty() || display.isEmpty())
        return note.isEmpty() ? display : note;
    return note + QStringLiteral(", ") + display;
}

void Install(const CalcContainer* panel) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
    ShownText::shownBy = panel;
}

void ReadsDisplay(QWidget* entry) {
    ShownText::entry = entry;
    if (entry != nullptr)
        entry->installEventFilter(new ToldForgotten(entry));
}

void KeyTyped(char32_t character) {
    CurrentTelling().pendingTyped = character;
}

void KeyPressed(int index) {
    Telling& told = CurrentTelling();
    told.key = index;
    const char32_t typed = std::exchange(told.pendingTyped, 0);
    told.typed.clear();
    told.kind = KeyDispatch::Kind::Ignored;
    told.seq.clear();
    if (typed != 0 && ReaderListens::Now())
        told.typed = QString::fromUcs4(&typed, 1);
    // A reader that came after the panel was drawn has heard nothing told:
    // what this key changes is told from what the panel shows before it.
    if (!told.known && ShownText::shownBy != nullptr && ReaderListens::Now()) {
        told.heard = HeardNow(*ShownText::shownBy);
        told.known = true;
    }
}

void KeyDecided(const KeyDispatch::Decision& decision) {
    if (!ReaderListens::Now())
        return;
    Telling& told = CurrentTelling();
    told.kind = decision.kind;
    told.seq = decision.seq;
}

void PanelChanged() {
    Telling& told = CurrentTelling();
    if (told.queued || !ReaderListens::Now())
        return;
    told.queued = true;
    QTimer::singleShot(0, [] { Tell(); });
}

} // namespace PanelAccessible

} // namespace Gui
