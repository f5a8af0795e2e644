#include "clipboard_number.h"

#include <QLocale>

#include <cmath>

namespace Gui {

QString ClipboardText(double x) {
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ClipboardNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Gui
