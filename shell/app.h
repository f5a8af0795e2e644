// The application object: the one QApplication of a run, with the
// application's version data. Whatever a handler lets escape is caught here
// and shown, and the application runs on.
#pragma once

#include <array>
#include <memory>

#include <QApplication>

#include "engine/app_info.h"

namespace Shell {

class AppEvents;
class Messages;

class App final : public QApplication {
    Q_OBJECT

  public:
    // Major, minor, patch, non-release and stage (3: final release).
    static constexpr std::array<int, 5> kVersionNumbers{AppInfo::kVersionMajor, AppInfo::kVersionMinor,
                                                        AppInfo::kVersionPatch, AppInfo::kNonReleaseVersion,
                                                        AppInfo::kReleaseStage};

    App(int& argc, char** argv);
    ~App() override;

    // The boxes it shows; must outlive the application object's use of them.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The handlers that key and menu events bring the menus up to date for.
    void SetEvents(AppEvents* events) { events_ = events; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The box for an error nothing caught: its reason, an empty line, its
    // message. Queued to the event loop, never shown inside the handler
    // that failed. Returns true: the error counts as handled.
    bool Event_UnhandledException(const QString& reason, const QString& message);

  private:
    // Tells the error being handled (called from a catch block) as
    // Event_UnhandledException does; never throws: where there is no
    // memory even for that, a fixed line on the standard error tells it.
    void TellCaught() noexcept;

    Messages* messages_ = nullptr;
    AppEvents* events_ = nullptr;
};

} // namespace Shell
