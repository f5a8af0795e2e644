#include "tape_file_state.h"

#include <algorithm>

namespace TapeFile {

void FileState::Opened(bool fileThere) {
    where_ = fileThere ? Where::Reading : Where::Whole;
    missing_ = !fileThere;
    printedSince_ = 0;
    cleared_ = false;
    savedWhileReading_ = false;
    moved_ = false;
}

void FileState::ReadEnded(ReadEnd end, std::size_t leftOut) {
    if (where_ != Where::Reading)
        return; // given up before: what it read never reached the tape
    printedSince_ -= std::min(leftOut, printedSince_);
    // The rows went to a file beside the one read, which holds only them;
    // or rows already saved after the file's own found no room on the tape:
    // either way the file holds rows the tape does not show.
    if (moved_ || (savedWhileReading_ && leftOut > 0)) {
        where_ = Where::InPart;
        return;
    }
    switch (end) {
    case ReadEnd::Missing:
        where_ = Where::Whole;
        missing_ = true;
        break;
    case ReadEnd::Whole:
        where_ = Where::Whole;
        break;
    case ReadEnd::InPart:
    case ReadEnd::Trimmed: // never replaced by less than it holds
        where_ = Where::InPart;
        break;
    case ReadEnd::Refused:
        where_ = Where::Refused;
        break;
    }
}

void FileState::Printed() {
    ++printedSince_;
}

void FileState::Cleared(bool hadRows) {
    switch (where_) {
    case Where::Reading:
        // The file's rows will never come in: the user asked for them to
        // go before they were shown.
        where_ = Where::InPart;
        cleared_ = true;
        break;
    case Where::InPart:
        // The file could not be read whole and was told to be kept as it
        // is: the Clear takes the rows off the tape, the file keeps its own.
        break;
    case Where::Unopened:
    case Where::Whole:
    case Where::Refused:
        cleared_ = cleared_ || hadRows;
        break;
    }
    printedSince_ = 0;
}

void FileState::Saved(const Decision& done) {
    switch (done.write) {
    case Write::Replace:
        where_ = Where::Whole;
        cleared_ = false;
        missing_ = false;
        printedSince_ = 0;
        break;
    case Write::Append:
        printedSince_ = 0;
        if (where_ == Where::Reading)
            savedWhileReading_ = true;
        break;
    case Write::Beside:
        moved_ = true;
        cleared_ = false;
        missing_ = false;
        printedSince_ = 0;
        // The new file holds the whole tape, or only the rows printed since
        // (the file's rows, and any printed before, are in the one read).
        if (done.whole)
            where_ = Where::Whole;
        else if (where_ != Where::Reading)
            where_ = Where::InPart;
        break;
    case Write::Keep:
        break;
    }
}

FileState::Decision FileState::AtSave(bool changed) const {
    const bool printed = printedSince_ > 0;
    Decision plain;
    switch (where_) {
    case Where::Unopened:
        return {};
    case Where::Refused:
        // Not a tape: the file is never written, the tape's rows go beside it.
        return (cleared_ || printed) ? Decision{Write::Beside, 0, true} : Decision{};
    case Where::Whole:
        // A cleared tape replaces the file. Otherwise the file holds the
        // tape's first rows as they stand: only the rows printed since are
        // added, whatever its size. A missing file is made even for an
        // empty tape: it costs nothing, unless another writer has made one
        // since.
        if (cleared_ || (missing_ && (printed || !changed)))
            plain = {Write::Replace, 0};
        else if (printed)
            plain = {Write::Append, printedSince_};
        break;
    case Where::Reading:
    case Where::InPart:
        // The file's own rows are not all on the tape: they are kept, and
        // only what was printed since goes after them, unless the user
        // cleared the tape.
        if (cleared_)
            plain = {Write::Replace, 0};
        else if (printed)
            plain = {Write::Append, printedSince_};
        break;
    }
    if (!changed || plain.write == Write::Keep)
        return plain;
    // Someone else's file now: what would have replaced it or gone after
    // its rows goes beside it, with the file's rows when the tape has them
    // all (the file that held them may be gone).
    if (plain.write == Write::Replace || where_ == Where::Whole)
        return {Write::Beside, 0, true};
    return {Write::Beside, plain.rows, false};
}

FileState::Decision FileState::GoesBeside(const Decision& tried) const {
    // A replacement is decided again for a changed file; rows that were to
    // go after the file's own go beside it alone.
    if (tried.write == Write::Replace)
        return AtSave(true);
    return {Write::Beside, tried.rows, false};
}

} // namespace TapeFile
