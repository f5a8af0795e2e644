#include "pasted_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Shell {

std::optional<double> PastedNumber(const QString& text) {
    std::string number = text.trimmed().toStdString();
    if (number.starts_with('+')) {
        number.erase(0, 1);
    }
    // from_chars would also take "inf" and "nan": only digits may begin the
    // number (after a minus sign) or follow the point.
    const size_t first = number.starts_with('-') ? 1 : 0;
    if (number.size() <= first ||
        (!std::isdigit(static_cast<unsigned char>(number[first])) && number[first] != '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace Shell
