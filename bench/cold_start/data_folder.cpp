/*
 * Writes the files of a long-used calculator's data folder. Memory.txt gets two stack values and
 * every program line, cycling through ten key sequences. The tape cycles through six printed rows.
 * WriteTapeFile can stop early at a byte limit and returns how many rows it wrote.
 */
#include "data_folder.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ColdStart {

namespace {

// The stream is checked only after writing, so a file that cannot be opened and a write that fails
// both throw.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// Key sequences as program lines store them: digits, ENTER, the four
// operations, STO and RCL with a register.
constexpr std::array<const char*, 10> kProgramSteps = {"1",    "2",    "36", "3",  "20",
                                                       "44|1", "45|2", "40", "30", "10"};

// Tape rows as the keys print them: keystroke text, Tab, display text.
constexpr std::array<const char*, 6> kTapeRows = {
    "[ ENTER ]\t 1,234.56", "[ + ] =\t 2,469.12",   "[ × ] =\t 12,345,678.90",
    "[ STO ] 1\t 12.00",    "[ √x ] =\t 3.4641016", "[ n ] =\t 360.00",
};

} // namespace

void WriteFullDataFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    Write(folder / "Settings.txt", "{\n  \"WTape\": true,\n  \"WStkFin\": true\n}\n");

    std::string memory = "{\n  \"TYPE\": \"MEMORY\",\n  \"Stk-X\": 1234.56,\n  \"Stk-Y\": 78.9";
    // The index is line % 10, so PRG-001 stores "2" and PRG-010 stores "1". %03d pads every name
    // to three digits, and 999 still fits.
    for (int line = 1; line <= kFullProgramLines; ++line) {
        char name[16];
        std::snprintf(name, sizeof name, "PRG-%03d", line);
        memory +=
            ",\n  \"" + std::string(name) + "\": \"" + kProgramSteps[static_cast<size_t>(line) % 10] + "\"";
    }
    memory += "\n}\n";
    Write(folder / "Memory.txt", memory);

    // npos as the byte limit means no limit, so all kFullTapeRows rows are written.
    WriteTapeFile(folder / "PaperData.txt", kFullTapeRows, std::string::npos);
}

std::size_t WriteTapeFile(const std::filesystem::path& file, std::size_t rows, std::size_t maxBytes) {
    std::string tape;
    std::size_t row = 0;
    for (; row < rows; ++row) {
        const std::string line = std::string(kTapeRows[row % kTapeRows.size()]) + '\n';
        // A row that would pass maxBytes ends the loop, so row is the count of rows written. With
        // maxBytes 0 the file is empty and 0 is returned.
        if (tape.size() + line.size() > maxBytes)
            break;
        tape += line;
    }
    Write(file, tape);
    return row;
}

} // namespace ColdStart
