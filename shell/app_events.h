// What the application object does: the ordered start-up, the one quit
// path, the fifteen menu commands and the menus' enabling. Kept apart from
// the QApplication subclass so that tests drive it under any application.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include "about_window.h"
#include "menu_bar.h"
#include "quit_state.h"
#include "state_files.h"

class QAction;
class QIcon;

namespace Shell {

class Hosted;
class MainWindow;
class Messages;

class AppEvents final : public QObject {
    Q_OBJECT

  public:
    // Builds the menu bar and binds the fifteen items to their handlers.
    AppEvents(std::unique_ptr<Hosted> hosted, Messages& messages);
    ~AppEvents() override;

    // The one instance while it lives, for the global menu accessors and
    // the panels' quit request; null otherwise.
    static AppEvents* Instance();

    // Start-up: data folder, engine state, the front panel, "Settings.txt"
    // then "Memory.txt", colours, first display, the windows' icon, the main
    // window, tape printing; the keys' help tags once the window has been
    // drawn.
    // Pictures, sounds or the sound plug-in not found, and a file that could
    // not be used, are reported once, after the window shows.
    void Event_Open();
    // The event loop has ended and no quit has saved yet: "Settings.txt",
    // then "Memory.txt", then the tape are saved here as the user's quit
    // saves them, a failed save logged and shown in its box. Once a quit has
    // saved, nothing.
    void SaveBeforeQuit();
    // The one way out for the user (Quit, Ctrl+Q, closing the window, ON set
    // to quit). From its first step the machine stands still (StandStill)
    // and what the window shows is what is saved: the saves run as steps on
    // the event loop, each file's work on a thread of its own, while the
    // window answers (SavingNote); every failure is logged as it fails and
    // shown in a box once the saves have ended, after what was held back
    // (an error of the calculator's); then runEnds. Asked again while the
    // saves run, the note offers to stop waiting.
    void RequestQuit();
    // A quit no one may be watching (SIGTERM, SIGHUP, SIGINT, the session
    // manager's): as RequestQuit, but no failure is shown in a box, and a
    // quit already waiting on its box ends without it.
    void RequestQuitFromOutside();
    // The process is ending through exit() with no quit (the window system's
    // connection broke): the three files are saved here as a quit from
    // outside saves them, unless a quit has saved them already, and no
    // window or menu is touched. Runs once. When it comes while the files
    // are being written, the work under way is waited for and the files are
    // saved again; when a quit's box was open, nothing more (its failures
    // were logged as they failed).
    void SaveAtExit();
    // The session manager asks for the data before the session ends: the
    // three files are saved as a quit saves them, and the run goes on as it
    // was (the tape prints on). Each failed save is logged, no box shown (at
    // a log-out no one may be there to close it, and the log-out would wait
    // for it). Asked during a quit, nothing: the quit saves them. A quit
    // that comes while it saves runs once it is done.
    void Event_CommitData();

    // Brings every item's enabled state and check mark up to date.
    void Event_EnableMenuItems();
    // Takes a new look at the clipboard before the enabling.
    void ClipboardChanged();

    // A quit has begun: its saves are under way, or done, or a box of it
    // waits.
    bool Quitting() const { return quit_ != QuitState::State::Running; }
    // Files are being saved, by a quit or for the session manager.
    bool Saving() const { return writing_ != nullptr; }
    // The person stopped waiting for a save that did not end: its work may
    // never end, and the process ends without waiting for it.
    bool LeftWaiting() const { return left_; }

    MainWindow* mainWindow() const { return window_.get(); }
    QMenuBar* menuBar() const { return bar_; }
    WAbout* aboutWindow() const { return about_; }
    Hosted& hosted() { return *hosted_; }
    const StateFiles::Restored& restored() const { return restored_; }

    // The menu commands; each returns true once done.
    bool _mViewSmall_Action();
    bool _mViewMedium_Action();
    bool _mViewLarge_Action();
    bool _mViewFull_Action();
    bool _mViewMinus5_Action();
    bool _mViewPlus5_Action();
    bool _mEditPaste_Action();
    bool _mViewTape_Action();
    bool _mEditCopy_Action();
    bool _mEditReset_Action();
    bool _mFileSettings_Action();
    bool _mViewMem_Action();
    bool _mFileAbout_Action();
    bool _mFileSave_Action();
    bool _mFileLoad_Action();
    // Edit > Undo: restores what the latest undo records hold.
    bool mEditUndo_Action();

  signals:
    // A quit has begun (Quitting() has turned true); its saves come next.
    void quitBegun();
    // The quit is over (its files saved and every failure told, or the
    // person stopped waiting): the event loop, every loop, may end.
    void runEnds();

  protected:
    // A quit the platform asks for (the session manager's) is a quit from
    // outside.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool SetScale(double scale, bool centre);
    struct Writing;
    struct SaveFile;
    // The machine stands still from the quit's first step: no panel, menu
    // item or other window reaches it, and nothing modal opens.
    void StandStill();
    // "Settings.txt", "Memory.txt", then the tape, each file's text made
    // now; the tape's work tells `writing`'s note when it waits.
    std::vector<SaveFile> FilesToSave(Writing* writing);
    // The last half of `file`'s save, once its work has ended (`failed`
    // when it threw): the failure, logged, or an empty text.
    QString FileEnded(SaveFile& file, const std::exception_ptr& failed) noexcept;
    // Carries out the quit's step for `way` in the state the quit is in.
    QStringList TakeQuitStep(QuitState::Way way);
    // The saves as steps on the event loop: each file's work on a thread of
    // its own, whose end starts the next (SaveNext, FileWritten, FileDone),
    // then SavesEnded.
    void BeginSaves(bool session);
    void SaveNext();
    void FileWritten();
    void FileDone(const std::exception_ptr& failed);
    void SavesEnded(bool session, const QStringList& failures);
    // The saves here, with no event loop: the work of a save under way is
    // waited for first, then the files not yet written are saved.
    void SaveHere();
    // Runs the quit's next `step` from the event loop, or at once where
    // memory is too short to queue it.
    void StepLater(const std::function<void()>& step);
    // `file`'s save whole, here: its failure, logged, or an empty text.
    QString SaveFileHere(SaveFile& file) noexcept;
    QStringList SaveFilesHere();
    // A session's save has ended: the run goes on as it was, and a quit that
    // waited for it comes from the event loop.
    void SessionSaved();
    // The person took the note's offer: what was not saved is told, and the
    // run ends without waiting for the work under way.
    void LeaveSaves();
    // The quit's failed saves, each in a box while the state says so at its
    // turn (they are logged already).
    void TellQuitFailures();
    void EndRun();

    // Instance(); cleared once a quit has left the windows.
    static inline AppEvents* instance_ = nullptr;

    std::unique_ptr<Hosted> hosted_;
    Messages& messages_;
    QPointer<QMenuBar> bar_;
    EntryActions actions_{};
    std::unique_ptr<MainWindow> window_;
    QPointer<WAbout> about_;
    StateFiles::Restored restored_;
    bool clipboardText_ = false;
    QuitState::State quit_ = QuitState::State::Running;
    QStringList untold_; // the quit's failed saves that no box has shown yet
    // The saves under way; the ones taken over by a save here.
    std::unique_ptr<Writing> writing_;
    std::unique_ptr<Writing> abandoned_;
    bool left_ = false;
    // The other windows the quit's first step disabled.
    std::vector<QPointer<QWidget>> stilled_;
    bool printingAtSession_ = false;
    // Ways that wait for the files being written.
    std::vector<QuitState::Way> waiting_;
};

// The icon of every window of the program: the pictures drawn for the
// desktop entry, in each of their sizes.
QIcon WindowIcon();

// The global menu accessors: the entry of that name in the application's
// menu bar, or null.
QAction* MenuFile();
QAction* MenuEdit();
QAction* MenuView();
QAction* mViewTape();
QAction* mViewMem();

// The ON key switched the calculator off or on: the File, Edit and View
// menus are shown exactly while it is on.
void SetMenusVisible(bool visible);
// The ON key set to quit.
void QuitApplication();
// SIGTERM, SIGHUP or SIGINT.
void QuitFromOutside();

} // namespace Shell
