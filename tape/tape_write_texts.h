// What the tape's writes say of a failed write or sync, in one wording.
#pragma once

#include <QString>

#include "toolkit/system_error.h"

namespace TapeStore {

// A write's error number; -1: a write that took nothing, as on a full disk.
inline QString RowsNotWritten(int error) {
    return error < 0 ? QStringLiteral("Not all of the rows could be written.")
                     : QStringLiteral("The rows could not be written (%1).").arg(SystemErrorText(error));
}

inline QString RowsNotOnDisk(int error) {
    return QStringLiteral("The rows could not be put on the disk (%1).").arg(SystemErrorText(error));
}

} // namespace TapeStore
