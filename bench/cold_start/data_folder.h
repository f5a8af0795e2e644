// The data folders the cold-start benchmark starts the application with.
#pragma once

#include <cstddef>
#include <filesystem>

namespace ColdStart {

// Rows of the full tape and program lines of the full program memory.
inline constexpr int kFullTapeRows = 100000;
inline constexpr int kFullProgramLines = 999;

// Writes into `folder` (created if missing) the three files of a long-used
// calculator: the paper tape and the memory panel both shown, every program
// line filled and a tape of kFullTapeRows rows.
void WriteFullDataFolder(const std::filesystem::path& folder);

// Writes a tape file of rows as the keys print them: `rows` of them, or as
// many as `maxBytes` holds, whichever is fewer. The number of rows written.
std::size_t WriteTapeFile(const std::filesystem::path& file, std::size_t rows, std::size_t maxBytes);

} // namespace ColdStart
