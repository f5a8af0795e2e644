// The rows a table case expects, kept as plain cells and made into a tape
// only when the case runs: a tape takes its blocks at its first row, and
// every case of a table is made (and copied) as the test program starts,
// which under the address checker costs each started test seconds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tape/tape_file.h"

using TapeCells = std::vector<std::pair<std::string, std::string>>;

inline TapeFile::Rows RowsOf(const TapeCells& cells) {
    TapeFile::Rows rows;
    for (const auto& [keys, display] : cells)
        rows.push_back({keys, display});
    return rows;
}
