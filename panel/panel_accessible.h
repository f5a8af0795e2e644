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
// line, which is drawn as a blank ("+002, 43  7" reads "002, 43 7").
QString SpokenDisplay(const QString& shown);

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
    friend bool operator==(const Heard&, const Heard&) = default;
};

// What is told after a key that changed `before` into `now`. `note` names
// each annunciator lit (f, g, C, PRGM), put out ("C off", "PRGM off"; f and
// g go out with the key they prefix and are not told) or changed (BEGIN,
// END, the date format), joined by ", "; "OFF" when the calculator went off.
// `display`: the new display is told after the note. `digitTyped`: the key
// was a digit or the point of a number being typed, which the reader says
// as the key itself, so the display is not told then.
struct Told {
    QString note;
    bool display = false;
    // What the reader hears: the note, then the display.
    QString Said(const Heard& now) const;
};
Told Announcement(const Heard& before, const Heard& now, bool digitTyped);

// The entry's text: the display, after the note last told while it holds
// ("BEGIN, 12.00"), so that what the reader was told is there to read again.
QString EntryText(const QString& note, const QString& display);

// Makes the interfaces of the keys and of `panel`'s display; called by the
// panel when it is made.
void Install(const CalcContainer* panel);

// `entry`, the widget that holds the keyboard focus while keys are typed,
// reads as the calculator's entry: a text named "Calculator" holding what
// the display shows, where the reader hears each change.
void ReadsDisplay(QWidget* entry);

// A key was pressed; what it changes is told once its handling is over.
void KeyPressed(int index);

// The display or an annunciator may have changed: a running screen reader
// is told what did once the event loop turns, so that all a key changed is
// told at once. Nothing is done while no reader listens.
void PanelChanged();

} // namespace PanelAccessible

} // namespace Gui
