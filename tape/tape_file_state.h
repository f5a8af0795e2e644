// What the tape file holds next to what the tape shows, and so what a save
// must write: the one place that knows whether the file's rows are all on
// the tape, which rows printed since are not in the file yet, whether the
// user cleared rows the file still holds, and where the rows go when the
// file is no longer the one that was read. No Qt here: the panel tells it
// what happened and does what it decides.
#pragma once

#include <cstddef>

namespace TapeFile {

class FileState {
  public:
    // How a reading of the file ended.
    enum class ReadEnd {
        Missing, // no file: the tape starts empty, and the file is made at the next save
        Whole,   // every row of the file is on the tape
        InPart, // rows of the file are not on the tape: the reading failed, ran out of memory or was given up
        Trimmed, // every row but the last few, which would pass the limits: the file keeps them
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
        Replace, // the whole tape replaces it (once cleared, or to make it)
        Append,  // the tape's last `rows` rows go after the file's own bytes
        // The file may not take the tape (it is not a tape, or another
        // writer changed it since it was read): it stays as it is, and the
        // rows it would have taken go to a new file beside it, which the
        // rest of the run writes to.
        Beside,
    };
    struct Decision {
        Write write = Write::Keep;
        std::size_t rows = 0; // for Append, and Beside unless whole
        bool whole = false;   // Beside: the whole tape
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
    // `done`, as AtSave decided it, has been written. An append while the
    // file is read lets the reading go on: it reads only the bytes the file
    // had when it was opened, so its rows still come in ahead of those
    // printed.
    void Saved(const Decision& done);

    // `changed`: the file is no longer the one read or last written (its
    // TapeStore::FileMark differs: it was replaced, removed, made a link or
    // written by another program).
    Decision AtSave(bool changed = false) const;
    // What goes beside the file in place of `tried`, as AtSave decided it,
    // which the file did not take: it changed while it was written, or it
    // cannot be written where it stands.
    Decision GoesBeside(const Decision& tried) const;
    Where where() const { return where_; }
    bool reading() const { return where_ == Where::Reading; }
    // The rows go to a file of their own beside the one read.
    bool moved() const { return moved_; }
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
    // Rows printed during the reading are in the file already.
    bool savedWhileReading_ = false;
    bool moved_ = false;
};

} // namespace TapeFile
