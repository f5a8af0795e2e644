#include "tape_file_state.h"

#include <algorithm>

namespace TapeFile {

void FileState::Opened(bool fileThere) {
    where_ = fileThere ? Where::Reading : Where::Whole;
    missing_ = !fileThere;
    printedSince_ = 0;
    cleared_ = false;
}

void FileState::ReadEnded(ReadEnd end, std::size_t leftOut) {
    if (where_ != Where::Reading)
        return; // given up before: what it read never reached the tape
    printedSince_ -= std::min(leftOut, printedSince_);
    switch (end) {
    case ReadEnd::Missing:
        where_ = Where::Whole;
        missing_ = true;
        break;
    case ReadEnd::Whole:
        where_ = Where::Whole;
        break;
    case ReadEnd::InPart:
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

void FileState::Saved() {
    switch (AtSave().write) {
    case Write::Replace:
        where_ = Where::Whole;
        cleared_ = false;
        missing_ = false;
        printedSince_ = 0;
        break;
    case Write::Append:
        printedSince_ = 0;
        // The file's rows, once read, would come in after rows that the
        // file now holds before them: the reading is given up.
        if (where_ == Where::Reading)
            where_ = Where::InPart;
        break;
    case Write::Keep:
    case Write::Refuse:
        break;
    }
}

FileState::Decision FileState::AtSave() const {
    const bool printed = printedSince_ > 0;
    switch (where_) {
    case Where::Unopened:
        return {};
    case Where::Refused:
        return {(cleared_ || printed) ? Write::Refuse : Write::Keep, 0};
    case Where::Whole:
        // A missing file is made even for an empty tape: it costs nothing.
        return {(missing_ || cleared_ || printed) ? Write::Replace : Write::Keep, 0};
    case Where::Reading:
    case Where::InPart:
        // The file's own rows are not all on the tape: they are kept, and
        // only what was printed since goes after them, unless the user
        // cleared the tape.
        if (cleared_)
            return {Write::Replace, 0};
        if (printed)
            return {Write::Append, printedSince_};
        return {};
    }
    return {};
}

} // namespace TapeFile
