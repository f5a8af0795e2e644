// What the tape file holds next to what the tape shows, and so what a save
// must write: the one place that knows whether the file's rows are all on
// the tape, which rows printed since are not in the file yet, and whether
// the user cleared rows the file still holds. No Qt here: the panel tells
// it what happened and does what it decides.
#pragma once

#include <cstddef>

namespace TapeFile {

class FileState {
  public:
    // How a reading of the file ended.
    enum class ReadEnd {
        Missing, // no file: the tape starts empty, and the file is made at the next save
        Whole,   // every row of the file is on the tape (rows left out and told included)
        InPart, // rows of the file are not on the tape: the reading failed, ran out of memory or was given up
        Refused, // not a tape (too large, not a regular file): never replaced
    };

    enum class Where {
        Unopened, // the tape never read the file: nothing is known of it
        Reading,  // the file is being read: its rows are not on the tape yet
        Whole,    // the tape begins with every row the file holds
        InPart,   // the file holds rows the tape does not show
        Refused,
    };

    // What a save does with the file.
    enum class Write {
        Keep,    // leave the file as it is
        Replace, // the whole tape replaces it
        Append,  // the tape's last `rows` rows go after the file's own bytes
        Refuse,  // the tape changed but the file may not be replaced: a failed save
    };
    struct Decision {
        Write write = Write::Keep;
        std::size_t rows = 0; // for Append
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    // The file is about to be read, or is missing and will not be.
    void Opened(bool fileThere);
    // The reading ended as `end`; `leftOut` of the rows printed meanwhile
    // found no room beside the file's and are no longer on the tape.
    void ReadEnded(ReadEnd end, std::size_t leftOut = 0);
    // One row added at the tape's end.
    void Printed();
    // The tape was emptied; `hadRows` whether it showed any. While the file
    // is read, its rows never come in and the file is to be emptied too;
    // after a reading that did not bring them all, the file keeps its own
    // rows; otherwise the file follows the tape, once it had rows.
    void Cleared(bool hadRows);
    // The save that AtSave decided has been written. An append while the
    // file is read gives the reading up.
    void Saved();

    Decision AtSave() const;
    Where where() const { return where_; }
    bool reading() const { return where_ == Where::Reading; }
    // Rows at the tape's end that the file does not hold yet.
    std::size_t printedSince() const { return printedSince_; }

  private:
    Where where_ = Where::Unopened;
    std::size_t printedSince_ = 0;
    // The tape no longer begins with the file's rows (a Clear): only a
    // replacement makes the file what the tape shows.
    bool cleared_ = false;
    // No file yet: one is made even for an unchanged, empty tape.
    bool missing_ = false;
};

} // namespace TapeFile
