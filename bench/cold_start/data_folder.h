// The data folders the cold-start benchmark starts the application with.
#pragma once

#include <filesystem>

namespace ColdStart {

// Rows of the full tape and program lines of the full program memory.
inline constexpr int kFullTapeRows = 100000;
inline constexpr int kFullProgramLines = 999;

// Writes into `folder` (created if missing) the three files of a long-used
// calculator: the paper tape and the memory panel both shown, every program
// line filled and a tape of kFullTapeRows rows.
void WriteFullDataFolder(const std::filesystem::path& folder);

} // namespace ColdStart
