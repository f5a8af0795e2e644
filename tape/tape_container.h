// The paper-tape panel: the list of printed rows under its two captions,
// the Print, Trace, Copy and Clear buttons, and the tape file kept across
// runs. One panel for the run (getInstance, kept in Global_Variables::objTape);
// the main window embeds it (setParent), gives it the View menu's hook, opens
// it (Event_Open), places it, and on the shut-down path closes it
// (Event_Close), which writes the file.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/frontend.h"
#include "tape_append.h"
#include "tape_beside.h"
#include "tape_file.h"
#include "tape_file_state.h"
#include "tape_store.h"
#include "toolkit/save_progress.h"

class QLabel;

namespace Gui {

class buToolMaster;
class TapeList;
class TapeLoad;
class TapeModel;

// The tape panel's own notes (a tape file that could not be read whole, a
// full tape); tests answer them without blocking.
class TapeMessages {
  public:
    virtual ~TapeMessages() = default;
    virtual void ShowMessage(const QString& text) = 0;
};

// Where each control of a W x H panel goes: the list and the frame follow
// every edge, Print and Trace keep the bottom left corner, Copy and Clear
// the bottom right one, the captions the top left one.
struct TapeLayoutRects {
    QRect bckRect;
    QRect lbList;
    QRect buClear;
    QRect buCopy;
    QRect buPrintDsp;
    QRect buTrace;
    QRect lblKeystroke;
    QRect lblDisplay;
};
TapeLayoutRects TapeLayout(int width, int height);

inline const QString kSaveErrorText = QStringLiteral("Error Saving Paper Tape content");

class TapeContainer : public QWidget, public ::TapeContainer {
    Q_OBJECT

  public:
    explicit TapeContainer(QWidget* parent = nullptr);
    ~TapeContainer() override;

    // The run's one panel, created hidden and without a parent on the first
    // call; the main window owns it once it is embedded.
    static TapeContainer* getInstance();

    // Plays the print sound and appends one row, scrolled into view; tests
    // nothing, so a hidden panel or printing switched off still gets the row.
    // A full tape (its limits) takes no more rows: the user is told once,
    // and again only after the tape has had room since. While the file is
    // being written (Event_Close), the row waits until it has been.
    void PrintKey(const std::string& keys, const std::string& display) override;

    // Empties the tape, starts reading the tape file on a thread of its
    // own and sets printing, the Trace light and the View menu's check mark
    // from trace mode; returns before the file is read. The file's rows
    // come in from the event loop, ahead of any row printed meanwhile.
    // Printing meanwhile leaves room for a file as large as this one; a
    // printed row that still finds none once the rows are in is left out
    // and told as on a full tape. Clear pressed meanwhile wins: the reading
    // stops, and the cleared tape is written at once. A file that could not
    // be read whole is reported once, when it has been.
    void Event_Open();
    // Whether the file opened is still being read.
    bool Loading() const { return load_ != nullptr; }
    // The shut-down path (and a session manager's save): brings the tape
    // file up to date, then switches printing off and clears the check
    // mark. An unchanged tape leaves the file as it is. While the file's
    // own rows are not all on the tape (it is still being read, or could
    // not be read whole), they are kept and only the rows printed since are
    // written after them, where the file stands; a reading still going on
    // goes on. Otherwise the tape replaces the file. A file that is no
    // longer the one read (replaced, removed, made a link, written to by
    // another program), that is not a tape, or that cannot take the rows
    // where it stands is left as it is: the rows go to a new file beside
    // it, which the rest of the run writes to, and the returned note says
    // so. A failed write keeps the previous file, leaves printing and the
    // check mark alone and returns the message for the caller to show
    // ("Error Saving Paper Tape content", an empty line, why); an empty
    // text otherwise, or what the user should know of the rows saved. A
    // panel that never opened writes nothing.
    // The file's writing, with every check and decision between its steps,
    // runs through `run` (here when none is given), perhaps on another
    // thread while this one handles events: until it has ended the tape
    // stands still. Rows printed meanwhile, and a reading of the file that
    // ends meanwhile, are taken in once it has ended, as if they had come
    // then (so they are not in the file); Clear meanwhile does nothing.
    // Another program's lock on the file is waited for a few seconds
    // (TapeStore::kLockWait), `waits` called first where the work runs, so
    // that the caller can say so. A close made while the one before has not
    // come back from `run` (the process ends from inside its wait, once its
    // work has ended) writes nothing: it returns what that work wrote.
    QString Event_Close(const SaveProgress::Runner& run = {}, const std::function<void()>& waits = {});
    // The same close in its halves, for a caller that runs the work where it
    // likes: the tape stands still from this call until `finish` has run.
    SaveProgress::Halves BeginClose(std::function<void()> waits = {});

    // The folder that holds "PaperData.txt"; until it is set,
    // Global_Variables::AppFolder.
    void setDataFolder(const QString& folder);
    QString tapeFilePath() const;
    // Not owned; nullptr restores the message boxes.
    void setMessages(TapeMessages* messages);
    // How large the tape may grow, and how large a file it reads; tests
    // lower them to reach a full tape.
    void setLimits(const TapeFile::Limits& limits);
    // Sets the View menu's "Paper Tape" check mark.
    void setViewCheckHook(std::function<void(bool)> hook);
    // How the file is read, on the loading thread; TapeStore::Load until
    // set. Tests hold a reading back with it.
    using Reader = std::function<TapeStore::LoadResult(const QString& path, const TapeFile::Limits& limits,
                                                       std::stop_token stop)>;
    void setReader(Reader reader);

    // The tool buttons' press handlers; each returns true so that the release
    // reaches the button.
    bool buPrintDsp_MouseDown(int x, int y);
    bool buTrace_MouseDown(int x, int y);
    bool buCopy_MouseDown(int x, int y);
    bool buClear_MouseDown(int x, int y);

    TapeList* lbList() const { return lbList_; }
    buToolMaster* buClear() const { return buClear_; }
    buToolMaster* buCopy() const { return buCopy_; }
    buToolMaster* buPrintDsp() const { return buPrintDsp_; }
    buToolMaster* buTrace() const { return buTrace_; }
    QLabel* lblKeystroke() const { return lblKeystroke_; }
    QLabel* lblDisplay() const { return lblDisplay_; }
    QColor bckRectFill() const { return frameFill_; }
    const TapeFile::Rows& rows() const;

  protected:
    // Tab and Shift+Tab go round the list and the buttons.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    void ApplyLayout();
    void FitFonts();
    buToolMaster* CreateToolButton(const QString& caption, const QString& speak,
                                   const QString& selectedPicture, bool (TapeContainer::*handler)(int, int));
    void PressLook(buToolMaster* button, int sound);
    // A screen reader cannot say what a button did where the focus stays:
    // after Print or Clear pressed from the keyboard while one listens, the
    // list takes the focus, on its newest row, and is read.
    void ShowListToReader(buToolMaster* pressed);
    void ScrollToNewest();
    void Notify(const QString& text);
    void TellFull();
    void TellNoMemory();
    // The frame's colour on the frame, the buttons and the captions.
    void ShowFrameColour();
    // An empty tape that knows nothing of a file yet.
    void ForgetTheFile();
    // The file at `path`, as mark_ found it, is no tape (not a regular file,
    // or too large): told once, from the event loop, and never read.
    void RefuseUnread(const QString& path);
    // Starts reading the file at `path` on a thread of its own (TapeLoad).
    void StartReading(const QString& path);
    // The reading ended: its rows are taken in now, or once the file's
    // writing has ended.
    void LoadEnded(TapeStore::LoadResult loaded);
    void TakeLoaded(TapeStore::LoadResult loaded);
    // The file's writing has ended: what waited for it is taken in.
    void TakeWhatWaited();
    struct Written {
        bool failed = false;
        QString text; // why it failed, or what the user should know of it
    };
    // What a write where the file stands came to: done, failed, or not
    // taken by the file.
    struct InPlaceEnd {
        std::optional<QString> refusal; // why the file did not take the rows: they go beside it
        std::optional<QString> failure; // why nothing was written
        std::size_t leftOut = 0;        // rows that found no room in the file
        static InPlaceEnd Refused(QString why) { return {std::move(why), std::nullopt, 0}; }
        static InPlaceEnd Failed(QString why) { return {std::nullopt, std::move(why), 0}; }
        static InPlaceEnd Done(std::size_t leftOut = 0) { return {std::nullopt, std::nullopt, leftOut}; }
    };
    // Writes what the file state asks for: checks whether the file is still
    // the one read or written, then replaces it, adds the rows printed
    // since, or writes beside it, where it refused them.
    Written WriteFile(const std::function<void()>& waits = {});
    // The close's last half, on this thread: what the work wrote, told.
    QString EndClose(const Written& written);
    QString ShownPath() const;
    // Why the file may not take what the tape would write to it, if it is
    // known before anything is written.
    QString NotTakenText(bool changed) const;
    InPlaceEnd ReplaceFile();
    InPlaceEnd AppendToFile(std::size_t printed, const std::function<void()>& waits);
    Written WriteBeside(const TapeFile::FileState::Decision& decision, const QString& refusal);

    static QPointer<TapeContainer> TapeObj;
    // The captions' and the buttons' titles, light on the frame's fill.
    static inline const QColor kCaptionColor = QColor(250, 250, 250);

    TapeModel* model_ = nullptr;
    TapeList* lbList_ = nullptr;
    buToolMaster* buClear_ = nullptr;
    buToolMaster* buCopy_ = nullptr;
    buToolMaster* buPrintDsp_ = nullptr;
    buToolMaster* buTrace_ = nullptr;
    QLabel* lblKeystroke_ = nullptr;
    QLabel* lblDisplay_ = nullptr;
    QColor frameFill_ = Qt::white;

    QString dataFolder_;
    TapeMessages* messages_ = nullptr;
    std::function<void(bool)> viewCheck_;
    bool scrollPending_ = false;
    // The full tape was told about since it last had room.
    bool fullTold_ = false;
    // What the file holds beside the tape, and so what a save writes.
    TapeFile::FileState file_;
    // The file's size when the tape opened: the room its rows take.
    std::size_t fileBytes_ = 0;
    // The file the run writes to ("PaperData.txt", or the one beside it
    // once its rows went there), and what it was when last read or
    // written: a save finds out from it whether another writer came.
    QString writePath_;
    TapeStore::FileMark mark_;
    // Its size as a reading counts it, where known.
    std::optional<TapeFile::Size> fileSize_;
    // Whether the file was found able to take rows where it stands, as the
    // note after a failed reading promised the user: if not, they go beside.
    bool appendable_ = true;
    // Why the file is not a tape, when it was refused at the start.
    TapeStore::LoadStatus refused_ = TapeStore::LoadStatus::Missing;
    Reader reader_;
    // The reading of the file, while it runs.
    std::unique_ptr<TapeLoad> load_;
    // The file is being written (Event_Close): the tape stands still, and
    // what comes meanwhile waits below.
    bool writing_ = false;
    // What the close's work wrote, from its thread, once it has ended.
    std::optional<Written> closeWritten_;
    std::vector<std::pair<std::string, std::string>> printedWhileWriting_;
    std::optional<TapeStore::LoadResult> loadedWhileWriting_;
};

} // namespace Gui
