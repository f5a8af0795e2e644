// Fonts brought down to the fixed boxes their texts are drawn in, so that a
// larger desktop font or more dots per inch never cut a text. Each function
// takes a set of like texts (the labels of a window, its pop-ups, ...) and
// gives them one font: the largest at which each fits its own box. A widget
// whose texts already fit keeps its font as it is, still following the
// application's.
#pragma once

#include <QFont>
#include <QList>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace FittedFonts {

// Each label's text within its contents.
void FitLabels(const QList<QLabel*>& labels);
// A push button's caption within its face, clear of the frame; a check
// box's from beside its box to its edge.
void FitButtons(const QList<QAbstractButton*>& buttons);
// Every item of each pop-up, as any of them may be the one shown, within its
// text field.
void FitComboBoxes(const QList<QComboBox*>& combos);
// Each group box's title within the band above the group's first control,
// small enough that the style draws the group's frame line above that
// control. The controls keep the font they had.
void FitGroupTitles(const QList<QGroupBox*>& groups);
// The smallest of `fitted` (one font for each widget) given to every widget,
// in the widget's own weight and style; a widget that has that font keeps it
// as it is.
void ApplySmallest(const QList<QWidget*>& widgets, const QList<QFont>& fitted);
// The font with its family and size spelled out: a widget's (or a cell's)
// own font overrides only what it sets, and this one must not follow a
// parent's.
QFont Whole(QFont font);

} // namespace FittedFonts
