// The system's own words for an error number, as every failure the program
// tells of a system call quotes them.
#pragma once

#include <QString>

#include <cstring>

// The text of `error`, an errno value, in the system's language.
inline QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
