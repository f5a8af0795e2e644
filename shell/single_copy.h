// One running copy of the application per data folder. Two copies on one
// folder would each save their own state and tape at quit, the last one
// overwriting the other's unseen; so a second start hands itself to the
// copy already running, which comes forward, and ends. Copies with
// different data folders (another user, another XDG_DATA_HOME) run side by
// side: the lock and the copy's address are both made from the folder.
#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace Shell {

class SingleCopy final {
  public:
    enum class Claimed {
        First,     // this copy runs on the folder; later starts reach it
        Forwarded, // the copy running on the folder was asked to come forward
        NoAnswer,  // a copy holds the folder but did not answer in time
    };

    // How long a second start waits for the first one: long enough for a
    // first copy still starting (the two clicks of a double start).
    static constexpr std::chrono::milliseconds kPatience{10000};

    // `folder` is the data folder, which exists.
    explicit SingleCopy(const QString& folder);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Takes the folder for this copy, or asks the copy holding it to come
    // forward. A lock left by a copy that ended without letting it go (a
    // crash, a kill) is taken over at once. Where no lock can be made at all
    // (a folder that cannot be written), this copy runs: it could not save
    // over another's files either.
    Claimed Claim(std::chrono::milliseconds patience = kPatience);
    // From now on each later start on the folder calls comeForward, from
    // the event loop, before it is answered.
    void Serve(std::function<void()> comeForward);
    // Lets the folder go; the destructor does so too.
    void Release();

    // The address the copy on `folder` answers at.
    static QString ServerName(const QString& folder);

  private:
    bool Listen();
    void Answer(int connection);
    bool AskToComeForward(std::chrono::milliseconds wait);

    QString folder_;
    QLockFile lock_;
    // The listening socket; -1 while none.
    int server_ = -1;
    std::unique_ptr<QSocketNotifier> serverReady_;
    std::function<void()> comeForward_;
};

// Shows `window` unminimised, raised above the others and active; a modal
// window open over it comes with it.
void BringForward(QWidget* window);

} // namespace Shell
