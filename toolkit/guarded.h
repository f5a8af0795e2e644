// No exception leaves a Qt event handler: each handler that runs engine or
// drawing code runs it through Guarded, which reports a failure and lets the
// application go on.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace Gui {

// Receives a failure that a handler did not expect: where it happened and
// the exception's text. The application shell installs its report; until
// then a failure is written to the log.
using FailureReport = std::function<void(const QString& where, const QString& what)>;
void SetFailureReport(FailureReport report);
void ReportFailure(const QString& where, const QString& what);

template <typename Fn> void Guarded(const char* where, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(where), QString::fromUtf8(e.what()));
    } catch (...) {
        ReportFailure(QString::fromUtf8(where), QStringLiteral("unknown failure"));
    }
}

} // namespace Gui
