// A notice for a screen reader: a note a window shows without taking the
// focus (what a save or a start waits for) is said at once as it shows and
// again each time its text changes, where a reader would otherwise find it
// only by looking. The reader takes it for a notification: it says it as it
// comes, and does not count it as a window left open.
#pragma once

class QWidget;

namespace ReaderNotice {

// Makes `widget` a notice; called before it is first shown, since a reader
// is told once what kind of object it is. Its name is its accessible name
// or, for a label that has none, the label's text.
void Make(QWidget* widget);

// Called once the notice's text is set: a notice on screen whose name has
// changed since the reader last heard it is said again; one not yet shown
// is said as it shows. Nothing while no reader listens.
void Tell(QWidget* widget);

} // namespace ReaderNotice
