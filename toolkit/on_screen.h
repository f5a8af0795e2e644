// Placing a window of the program on the screen another one stands on,
// within the part of that screen windows may take, title bar included.
#pragma once

#include <QPoint>

#include <functional>

#include "screen_fit.h"

class QScreen;
class QWidget;

namespace OnScreen {

// The screen under the middle of the window with its frame; null where it
// stands on none (its screen has gone, or it was moved off every screen).
QScreen* StandsOn(const QWidget* window);
// The screen the window (with its frame) stands on, else the one the window
// system gave it, else the main screen; null only without a screen.
QScreen* ScreenOf(const QWidget* window);
// The frame the window manager has put around the window, as a window is
// placed with it (Geometry::ForPixelRatio): all 0 before it has, without a
// window manager, and for no window, at a whole pixel ratio.
Geometry::Margins FrameOf(const QWidget* window);
// Whether the window manager has put a frame around the window (never
// without a window manager).
bool Framed(const QWidget* window);
// The part of the screen windows may take.
Geometry::Rect Available(const QScreen* screen);
// What of that part a window's own rectangle may take inside a frame.
Geometry::Size Room(const QScreen* screen, const Geometry::Margins& frame);
// Moves `window`, never resizing it, so that it and `frame` lie within
// `available` as Geometry::KeptWithin says; where the window then stands.
QPoint KeepWithin(QWidget* window, const Geometry::Rect& available, const Geometry::Margins& frame);

// What a window that sizes itself to the room its screen leaves does once
// the window manager has framed it with a frame other than the one it was
// placed with, before it is placed again: sizes itself for that frame.
using Refit = std::function<void(const Geometry::Margins& frame)>;

// Moves `window`, sized and not yet shown, to the middle of the available
// area of `screen` (Geometry::CentredWithin), so that it and a frame like
// `frame` (the frame of another window of the program, the best guess
// before the window manager has framed this one) lie within that area. Once
// the window manager has framed it, a frame other than the guess centres it
// again with that frame, after `refit`.
void Centre(QWidget* window, const QScreen* screen, const Geometry::Margins& frame, Refit refit = {});

// Moves `window`, sized and not yet shown, to the foot of the available
// area of `screen` (Geometry::AtFootOf), with the frame of none: once the
// window manager has framed it, a watch such as FitToOwner's keeps the frame
// on the area.
void AtFoot(QWidget* window, const QScreen* screen);

// The window a box or a dialog of the program belongs to, and opens over:
// the active window of the program (for a context menu, the window it
// opened from), else the calculator's main window; null before there is one.
QWidget* Owner();

// Readies `dialog`, a dialog or box of `owner` (its parent) not yet shown,
// for the screen `owner` stands on: a dialog that asks for more than the
// available area there leaves beside a frame like the owner's is made
// smaller (Geometry::SizeWithin). The toolkit shows a dialog over its
// owner, within that screen; once the window manager has framed it, a frame
// that reaches past the area makes a resizable dialog smaller where it must
// and moves it onto the area, after `refit`.
void FitToOwner(QWidget* dialog, const QWidget* owner, Refit refit = {});

// A shown window that stands on no screen (its screen has gone) moved to
// the middle of the available area of `screen` with its frame, a resizable
// one first made no larger than that area holds.
void BringBack(QWidget* window, const QScreen* screen);

} // namespace OnScreen
