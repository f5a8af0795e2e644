// Feedback services every key uses: sounds, the error protocol and the
// number display texts.
#pragma once

#include <cstdint>
#include <string>

namespace Global_Methods {

// Ids 0/1 are clicks (bClickSnd, iClickVol), 2..6 effects (bEffSnd,
// iEffVol); any other id plays the error sound at iEffVol whatever the
// switches say. A sound that cannot be played is silent.
void PlaySound(int id);

// Raising an error: sets bError, errTitle and errMsg.
void RaiseError(const std::string& title, const std::string& message);
// The same for an operation whose title the caller has written (or keeps):
// sets bError and errMsg, leaves errTitle alone.
void RaiseErrorMessage(const std::string& message);

// Clears an error that is still waiting for its report (the financial
// checks and the clearing of the financial registers do so as they begin).
void DropError();

// An error that waits for its report (a run stopped on it; a key still held)
// while another key acts. Key functions read the flag as their own failure,
// so it is kept aside for the key and comes back after it, unless the key
// failed itself (its texts, the last written, are the ones reported) or
// dropped it.
class WaitingError {
  public:
    WaitingError();
    ~WaitingError();
    WaitingError(const WaitingError&) = delete;
    WaitingError& operator=(const WaitingError&) = delete;

  private:
    bool waiting_;
    std::string title_;
    std::string message_;
};

// Reports the pending error (tape row "*title*", speech, the alert the front
// end queues) and clears bError once the alert is closed: at once unless the
// front end keeps it open (SystemServices::AlertOpen). The texts stay.
void ShowErrorMessage();
// The front end closed the last alert it was asked for.
void AlertClosed();

// The display and tape text of x in the current number format: a sign
// column ("-" or a blank) and the number.
std::string Display(double x);

// Everything Display reads besides x: while it stays equal, Display gives
// the same text for the same x, so a caller may keep the texts it made.
struct DisplayFormat {
    std::string mode; // fixMode
    int64_t digits;
    int64_t decs;
    std::string decSep;
    std::string thSep;
    friend bool operator==(const DisplayFormat&, const DisplayFormat&) = default;
};
DisplayFormat CurrentDisplayFormat();
std::string FormatFIX(double x);
std::string FormatSCI(double x);
std::string FormatENG(double x);
std::string FormatALL(double x);

} // namespace Global_Methods
