#include "reader_listens.h"

#include <QAccessible>

#include <utility>

namespace ReaderListens {

namespace {

std::function<void(QAccessibleEvent&)>& StoodIn() {
    static std::function<void(QAccessibleEvent&)> reader;
    return reader;
}

} // namespace

bool Now() {
    return StoodIn() != nullptr || QAccessible::isActive();
}

void Send(QAccessibleEvent& event) {
    if (const auto& reader = StoodIn())
        reader(event);
    else
        QAccessible::updateAccessibility(&event);
}

void StandIn(std::function<void(QAccessibleEvent&)> reader) {
    StoodIn() = std::move(reader);
}

} // namespace ReaderListens
