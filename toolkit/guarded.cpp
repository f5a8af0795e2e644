#include "guarded.h"

#include <QtGlobal>

namespace Gui {

namespace {
FailureReport& Report() {
    static FailureReport report;
    return report;
}
} // namespace

void SetFailureReport(FailureReport report) {
    Report() = std::move(report);
}

void ReportFailure(const QString& where, const QString& what) {
    try {
        if (Report()) {
            Report()(where, what);
            return;
        }
    } catch (...) {
        // A report that fails itself falls back to the log.
    }
    qWarning("Unexpected failure in %s: %s", qUtf8Printable(where), qUtf8Printable(what));
}

} // namespace Gui
