// keyrun: drives the engine with a key script and prints the machine state
// after every script line.
//
//   keyrun [--tape] [--typed] [--set NAME=VALUE]... [--max-lines N] [FILE]
//
// The script (FILE or standard input) holds key sequences written as
// program lines are stored ("7", "36", "44|10|5", "43|33|005", "42|11"),
// separated by blanks; "#" starts a comment. Each sequence is pressed and
// released as on the keyboard. A run that a sequence starts is driven tick
// by tick to its stop, as fast mode drives it whatever FAST says, pauses
// lasting no time, before the next sequence.
// With --typed each script line is instead typed character by character, as
// on the main window's keyboard: every character goes through the keyboard
// equivalents and the front panel's prefix keys, so "12s/5" is 1, 2, STO, ÷,
// 5. Blanks only space the script out; \s types the space bar (which reads X
// aloud), \r Return, \t Tab, \b Backspace and \\ a backslash. A line that
// starts with "#" is a comment. The pending prompt follows the state as
// SEQ="..." when there is one.
// NAME is a member name of "Settings.txt" (NDIG, DECS, FIXM, FAST, ...).
// A run that goes on for N lines (100,000 unless --max-lines says) is taken
// for an endless loop and stopped as a key press stops it.
// Exit status 2 for a bad option, setting or script line.

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/calculator.h"
#include "engine/frontend.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/headless_run.h"
#include "engine/key_dispatcher.h"
#include "engine/keyboard.h"
#include "engine/settings_apply.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "engine/tvm_brain.h"
#include "engine/typed_keys.h"
#include "key_table/executor_table.h"

namespace {

// A run that goes on this long is taken for an endless loop and stopped as
// a key press would stop it.
constexpr long kMaxTicks = 100'000;
constexpr long kDefaultMaxLines = 100'000;

class PrintingTape final : public TapeContainer {
  public:
    void PrintKey(const std::string& keys, const std::string& display) override {
        std::cout << "TAPE \"" << keys << "\" \"" << display << "\"\n";
    }
};

// Keeps the first error reported during a script line.
class ErrorCatcher final : public SystemServices {
  public:
    std::optional<std::string> error;
    void PlaySound(const std::string&, int) override {}
    void Speak(const std::string&) override {}
    void ShowStopAlert(const std::string&) override {
        if (!error) {
            error = OneLine(Global_Variables::errTitle + "|" + Global_Variables::errMsg);
        }
    }

  private:
    // One state per output line: a line break of a message is written \n.
    static std::string OneLine(const std::string& text) {
        std::string line;
        for (const char c : text) {
            line += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return line;
    }
};

std::string Number(double x) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

void PrintState(const std::optional<std::string>& error) {
    using namespace Calculator;
    std::cout << '"' << dspLine << "\" X=" << Number(Stk[1]) << " Y=" << Number(Stk[2])
              << " Z=" << Number(Stk[3]) << " T=" << Number(Stk[4]) << " LX=" << Number(Stk[0])
              << " n=" << Number(Fin->N) << " i=" << Number(Fin->xI) << " PV=" << Number(Fin->PV)
              << " PMT=" << Number(Fin->PMT) << " FV=" << Number(Fin->FV);
    if (error) {
        std::cout << " ERR=\"" << *error << '"';
    }
    if (!lblSeq.empty()) {
        std::cout << " SEQ=\"" << lblSeq << '"';
    }
    std::cout << '\n';
}

// Fast and normal runs differ on the tape (a burst ends a failing run
// through R/S, which prints a stop row of its own), so every run is driven
// the one way the output can be relied on.
void DriveRun(Headless::Panel& panel) {
    const bool fast = Settings_Vars::bFast;
    Settings_Vars::bFast = true;
    const Headless::RunResult result = Headless::DriveRun(panel, kMaxTicks);
    Settings_Vars::bFast = fast;
    if (result.linesCapped) {
        std::cerr << "keyrun: run stopped after " << panel.lineCap << " lines\n";
    }
    if (result.ticksCapped) {
        std::cerr << "keyrun: run stopped after " << kMaxTicks << " ticks\n";
    }
    // The error dialog of a run comes with the next key release.
    if (Global_Variables::bError) {
        Global_Methods::ShowErrorMessage();
    }
}

std::vector<std::string> Sequences(const std::string& line) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> sequences;
    for (std::string word; words >> word;) {
        sequences.push_back(word);
    }
    return sequences;
}

// The character codes a typed script line stands for, or nothing for a bad
// escape.
std::optional<std::vector<int64_t>> TypedCodes(const std::string& line) {
    std::vector<int64_t> codes;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\r') {
            continue;
        }
        if (c != '\\') {
            codes.push_back(static_cast<unsigned char>(c));
            continue;
        }
        if (++i == line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
        case 'r':
            codes.push_back(13);
            break;
        case 't':
            codes.push_back(9);
            break;
        case 'b':
            codes.push_back(8);
            break;
        case 's':
            codes.push_back(TypedKeys::kSpace);
            break;
        case '\\':
            codes.push_back('\\');
            break;
        default:
            return std::nullopt;
        }
    }
    return codes;
}

// One typed character, press and release, as the main window's keyboard
// capture hands it on; true when it quit.
bool TypeCharacter(int64_t code, Headless::Panel& panel) {
    bool quit = false;
    if (const auto typed = TypedKeys::KeyDown(code)) {
        quit = KeyDispatch::PressCode(KeyDispatch::CodeOfIndex(typed->index)) == KeyDispatch::Effect::Quit;
    }
    if (TypedKeys::KeyUp(code)) {
        Calculator::ReleaseKey();
    }
    DriveRun(panel);
    return quit;
}

// Runs the steps of one script line until one quits, keeping the first
// failure as the error the application would show, then prints the state.
// A step sets `quitting` as soon as it knows, so a failure after a quitting
// key still ends the script. True when a step quit.
template <typename Item, typename Step>
bool RunLine(const std::vector<Item>& items, ErrorCatcher& catcher, Step step) {
    catcher.error.reset();
    bool quit = false;
    for (const Item& item : items) {
        try {
            step(item, quit);
        } catch (const std::exception& e) {
            // What the application's handler of unhandled exceptions shows.
            if (!catcher.error) {
                catcher.error = std::string("Unhandled exception|") + e.what();
            }
        }
        if (quit) {
            break;
        }
    }
    PrintState(catcher.error);
    return quit;
}

int Usage(const std::string& problem) {
    std::cerr << "keyrun: " << problem
              << "\nusage: keyrun [--tape] [--typed] [--set NAME=VALUE]... [--max-lines N] [FILE]\n";
    return 2;
}

struct Options {
    bool tape = false;
    bool typed = false;
    std::vector<std::string> settings; // NAME=VALUE, in the order given
    long maxLines = kDefaultMaxLines;
    std::optional<std::string> file; // standard input when absent or "-"
};

// The options that only switch something on.
constexpr std::pair<std::string_view, bool Options::*> kFlags[] = {
    {"--tape", &Options::tape},
    {"--typed", &Options::typed},
};

// A whole number of lines from 1 up, or nothing.
std::optional<long> LineCount(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// The command line's options, or what is wrong with it.
struct CommandLine {
    Options options;
    std::optional<std::string> problem;
};

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine command;
    Options& options = command.options;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                       [&arg](const auto& entry) { return entry.first == arg; });
        if (flag != std::end(kFlags)) {
            options.*(flag->second) = true;
        } else if (arg == "--set" && a + 1 < argc) {
            options.settings.emplace_back(argv[++a]);
        } else if (arg.starts_with("--set=")) {
            options.settings.push_back(arg.substr(6));
        } else if (arg == "--max-lines" || arg.starts_with("--max-lines=")) {
            const std::string text = arg == "--max-lines" ? (a + 1 < argc ? argv[++a] : "") : arg.substr(12);
            const auto lines = LineCount(text);
            if (!lines) {
                command.problem = "--max-lines takes a whole number from 1 up";
                return command;
            }
            options.maxLines = *lines;
        } else if (arg.starts_with("-") && arg != "-") {
            command.problem = "unknown option " + arg;
            return command;
        } else if (!options.file) {
            options.file = arg;
        } else {
            command.problem = "more than one script file";
            return command;
        }
    }
    return command;
}

// Applies each NAME=VALUE in turn; the first one that is not a setting, if any.
std::optional<std::string> ApplySettings(const std::vector<std::string>& settings) {
    for (const std::string& setting : settings) {
        const auto equals = setting.find('=');
        if (equals == std::string::npos ||
            !Settings_Apply::SetFromText(setting.substr(0, equals), setting.substr(equals + 1))) {
            return setting;
        }
    }
    return std::nullopt;
}

// What a script line leaves the script to do.
enum class LineEnd { Next, Quit, Bad };

LineEnd RunTypedLine(const std::string& line, int lineNumber, Headless::Panel& panel, ErrorCatcher& catcher) {
    if (line.starts_with("#")) {
        return LineEnd::Next;
    }
    const auto codes = TypedCodes(line);
    if (!codes) {
        std::cerr << "keyrun: line " << lineNumber << ": bad escape\n";
        return LineEnd::Bad;
    }
    if (codes->empty()) {
        return LineEnd::Next;
    }
    const bool quit = RunLine(
        *codes, catcher, [&panel](int64_t code, bool& quitting) { quitting = TypeCharacter(code, panel); });
    return quit ? LineEnd::Quit : LineEnd::Next;
}

LineEnd RunSequenceLine(const std::string& line, int lineNumber, Headless::Panel& panel,
                        ErrorCatcher& catcher) {
    const auto sequences = Sequences(line);
    if (sequences.empty()) {
        return LineEnd::Next;
    }
    for (const std::string& seq : sequences) {
        if (!Calculator::IsKeySequence(seq)) {
            std::cerr << "keyrun: line " << lineNumber << ": not a key sequence: " << seq << '\n';
            return LineEnd::Bad;
        }
    }
    const bool quit = RunLine(sequences, catcher, [&panel](const std::string& seq, bool& quitting) {
        quitting = Calculator::PressSequence(seq) == Calculator::KeyOutcome::Quit;
        Calculator::ReleaseKey();
        DriveRun(panel);
    });
    return quit ? LineEnd::Quit : LineEnd::Next;
}

// Runs the script line by line up to its end or a key that quits; the exit
// status.
int RunScript(std::istream& script, bool typed, Headless::Panel& panel, ErrorCatcher& catcher) {
    const auto runLine = typed ? RunTypedLine : RunSequenceLine;
    int lineNumber = 0;
    for (std::string line; std::getline(script, line);) {
        switch (runLine(line, ++lineNumber, panel, catcher)) {
        case LineEnd::Next:
            break;
        case LineEnd::Quit:
            return 0;
        case LineEnd::Bad:
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv);
    if (command.problem) {
        return Usage(*command.problem);
    }
    const Options& options = command.options;

    PrintingTape printer;
    Headless::Panel panel;
    panel.lineCap = options.maxLines;
    ErrorCatcher catcher;
    Global_Variables::objTape = &printer;
    Global_Variables::objCalc = &panel;
    Global_Variables::objSystem = &catcher;
    KeyTable::Install();

    Calculator::StartUp();
    if (const auto bad = ApplySettings(options.settings)) {
        return Usage("bad setting " + *bad);
    }
    Settings_Apply::CheckSettings();
    Calculator::DisplayX();
    Global_Variables::bPrint = options.tape;

    std::ifstream opened;
    if (options.file && *options.file != "-") {
        opened.open(*options.file);
        if (!opened) {
            std::cerr << "keyrun: cannot read " << *options.file << '\n';
            return 2;
        }
    }
    return RunScript(opened.is_open() ? opened : std::cin, options.typed, panel, catcher);
}
