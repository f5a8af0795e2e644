// What a screen reader learns of the front panel: each key is a button
// named as a listener understands it ("decimal point", "x exchange y"),
// described by its f and g functions and the character that types it, that
// presses the key as a click does; the display is a text that reads what it
// shows. After each key the reader hears what changed (the new number, an
// annunciator lit or put out) as text put into the entry that has the
// focus, selected: a reader says text inserted where the focus is only
// when it knows why, and text that comes selected is its own reason.
#pragma once

#include <QString>

class QWidget;

namespace KeyDispatch {
struct Decision;
}

namespace Gui {

class CalcContainer;

namespace PanelAccessible {

// The key's top legend as a reader should say it; empty for an index with
// no key (0..38 are keys).
QString KeyName(int index);
// The key's f and g functions as a reader should say them ("f: AMORT, g: 12
// times"); empty for a key with neither.
QString KeyFunctions(int index);

// What the display shows as a listener hears it: without the blanks around
// and between its parts and without the sign column's "+" of a program
// line, which is drawn as a blank ("+002, 43  7" reads "002, 43 7"); the
// key codes of a line are spaced as the display spaces the others
// ("+003,43,33,001" reads "003, 43 33 001"); and the running program's
// word, drawn with a 9 for its G, reads as the word ("RUNNING").
QString SpokenDisplay(const QString& shown);
// A program line as the memory panel's list shows it ("003,43,33,001"),
// spaced as the display's ("003, 43 33 001").
QString SpokenProgramLine(const QString& line);
// A keystroke text as a listener hears it: the keys without the brackets
// drawn round them ("[ g ] [ GTO ] 001" reads "g GTO 001").
QString SpokenKeys(const QString& keys);

// What the reader hears of the panel: the display and the annunciators.
struct Heard {
    bool off = false;
    QString display; // SpokenDisplay
    bool f = false;
    bool g = false;
    QString begin; // "BEGIN" or "END"
    QString date;  // "M.DY", "D.MY" or "Y.MD"
    bool odd = false;
    bool prgm = false;
    bool running = false; // a program runs, paused or not
    friend bool operator==(const Heard&, const Heard&) = default;
};

// The key that led to a change, as far as it changes what is told.
struct Press {
    // A digit or the point of a number being typed, which the reader says
    // as the key itself: the display is not told then.
    bool digitTyped = false;
    // The key ended a key sequence (it was no prefix): something is told
    // even when nothing changed, the display when nothing else.
    bool completed = false;
    // What the reader said of the typed key itself ("f"): an annunciator
    // of that name is not told again.
    QString echoed{};
    // What the key did off the panel, told first ("Show Help view").
    QString note{};
};

// What is told after a key that changed `before` into `now`. `note` names
// each annunciator lit (f, g, C, PRGM), put out ("C off", "PRGM off"; f and
// g go out with the key they prefix and are not told) or changed (BEGIN,
// END, the date format), joined by ", "; "OFF" when the calculator went off;
// "STOP" when a program stopped. `display`: the new display is told after
// the note. A program's run is told as it starts ("RUNNING", its display)
// and as it stops, with its result ("STOP, 12.00"); its pauses show X, which
// is told, and the display's return to the running word after one is not.
struct Told {
    QString note;
    bool display = false;
    // What the reader hears: the note, then the display.
    QString Said(const Heard& now) const;
};
Told Announcement(const Heard& before, const Heard& now, const Press& press = {});

// The annunciators a key lights for a while (f, g, C, PRGM), or "OFF", as
// the entry reads them before the display when nothing was just told.
QString ShownNote(const Heard& now);

// The entry's text: the display, after the note ("BEGIN, 12.00"). Right
// after a change is told, the note is what was told, so that the reader
// finds it there; otherwise it is what the panel shows now (ShownNote).
QString EntryText(const QString& note, const QString& display);

// Makes the interfaces of the keys and of `panel`'s display; called by the
// panel when it is made.
void Install(const CalcContainer* panel);

// `entry`, the widget that holds the keyboard focus while keys are typed,
// reads as the calculator's entry: a text named "Calculator" holding what
// the display shows, where the reader hears each change.
void ReadsDisplay(QWidget* entry);

// The character typed for the next key pressed, which the reader says
// itself; a key pressed with no character typed (a click) has none.
void KeyTyped(char32_t character);

// A key was pressed; what it changes is told once its handling is over.
void KeyPressed(int index);
// What the dispatcher made of the key just pressed (KeyPressed): a press
// that completed a sequence is told even where it changed nothing shown. A
// key that no dispatcher decides (one an open alert takes) is told as one
// that did nothing.
void KeyDecided(const KeyDispatch::Decision& decision);

// The display or an annunciator may have changed: a running screen reader
// is told what did once the event loop turns, so that all a key changed is
// told at once. Nothing is done while no reader listens.
void PanelChanged();

} // namespace PanelAccessible

} // namespace Gui
