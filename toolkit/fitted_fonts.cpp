#include "fitted_fonts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "toolkit/readable_text.h"

namespace FittedFonts {

namespace {

QFont ForLabel(const QLabel* label) {
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    return ReadableText::FitFont(label->font(), {label->text()}, QSizeF(room.size()), label);
}

QFont ForButton(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isDefault()) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
        if (push->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
    }
    QRect room;
    if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        // The caption starts beside the box and runs on to the widget's edge.
        room = button->rect();
        room.setLeft(button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).left());
    } else {
        // Some styles' contents reach to the frame: the caption keeps half
        // the style's margin of the face clear on every side, as on a
        // button the style sizes itself.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
        room = button->style()
                   ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                   .adjusted(margin, margin, -margin, -margin);
    }
    return ReadableText::FitFont(button->font(), {button->text()}, QSizeF(room.size()), button);
}

QFont ForComboBox(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The style draws the shown item one pixel in from each side of the
    // field, clipped to the field.
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return ReadableText::FitFont(combo->font(), items, QSizeF(field.width() - 2, field.height()), combo);
}

// Where the style lays out a group's controls under its title in `font`:
// the frame line runs above that, through a control placed higher.
int ContentsTop(const QGroupBox* group, const QFont& font) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.fontMetrics = QFontMetrics(font, group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return group->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group)
        .top();
}

// The title whole within the group's width and the band above its first
// control, and small enough that the style puts the frame line above that
// control. A style whose own margins put it lower at any size of the title
// shrinks the title no further than the band.
QFont ForGroupTitle(const QGroupBox* group, int band) {
    QFont font =
        ReadableText::FitFont(group->font(), {group->title()}, QSizeF(group->width() - 20, band), group);
    const bool points = font.pointSizeF() > 0;
    QFont least = font;
    if (points) {
        least.setPointSizeF(1);
    } else {
        least.setPixelSize(1);
    }
    if (ContentsTop(group, least) > band) {
        return font;
    }
    // Glyphs do not shrink in proportion: measured again after each step.
    for (int step = 0; step < 40 && ContentsTop(group, font) > band; ++step) {
        if (points) {
            font.setPointSizeF(font.pointSizeF() * 0.95);
        } else {
            font.setPixelSize(std::max(1, font.pixelSize() - 1));
        }
    }
    return font;
}

template <class Widget> QList<QWidget*> Widgets(const QList<Widget*>& list) {
    return QList<QWidget*>(list.begin(), list.end());
}

// Each widget's own fitted font, the smallest of them given to all.
template <class Widget> void FitEach(const QList<Widget*>& widgets, QFont (*fontFor)(const Widget*)) {
    QList<QFont> fitted;
    for (const Widget* widget : widgets) {
        fitted << fontFor(widget);
    }
    ApplySmallest(Widgets(widgets), fitted);
}

} // namespace

QFont Whole(QFont font) {
    font.setFamily(font.family());
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF());
    } else {
        font.setPixelSize(font.pixelSize());
    }
    return font;
}

void ApplySmallest(const QList<QWidget*>& widgets, const QList<QFont>& fitted) {
    if (widgets.isEmpty() || widgets.size() != fitted.size()) {
        return;
    }
    qsizetype smallest = 0;
    double height = QFontMetricsF(fitted[0], widgets[0]).height();
    for (qsizetype i = 1; i < fitted.size(); ++i) {
        const double h = QFontMetricsF(fitted[i], widgets[i]).height();
        if (h < height) {
            smallest = i;
            height = h;
        }
    }
    for (QWidget* widget : widgets) {
        // Each keeps its own weight and style; only the size is shared.
        QFont font = fitted[smallest];
        font.setBold(widget->font().bold());
        font.setItalic(widget->font().italic());
        if (font != widget->font()) {
            widget->setFont(font);
        }
    }
}

void FitLabels(const QList<QLabel*>& labels) {
    FitEach(labels, &ForLabel);
}

void FitButtons(const QList<QAbstractButton*>& buttons) {
    FitEach(buttons, &ForButton);
}

void FitComboBoxes(const QList<QComboBox*>& combos) {
    FitEach(combos, &ForComboBox);
}

void FitGroupTitles(const QList<QGroupBox*>& groups) {
    QList<QFont> fitted;
    for (const QGroupBox* group : groups) {
        int band = group->height();
        for (const QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            band = std::min(band, control->y());
        }
        fitted << ForGroupTitle(group, band);
    }
    bool changes = false;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        changes = changes || fitted[i] != groups[i]->font();
    }
    if (!changes) {
        return;
    }
    // The controls keep their fonts whatever the titles take.
    for (const QGroupBox* group : groups) {
        for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setFont(Whole(control->font()));
        }
    }
    ApplySmallest(Widgets(groups), fitted);
}

} // namespace FittedFonts
