// The command lines of the benchmarks that watch the real window: options
// given as `--name value` pairs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace BenchSupport {

// Hands each `--name value` pair of the command line to `take`, which says
// whether it knows the name (and takes the value); false when one is not
// known or has no value.
template <typename Take> bool ReadOptions(int argc, char** argv, Take take) {
    bool known = argc % 2 == 1;
    for (int i = 1; known && i + 1 < argc; i += 2)
        known = take(std::string(argv[i]), argv[i + 1]);
    return known;
}

// Says on the standard error how `program` (its argv[0]) is called, with the
// options `options` names; the exit code for a wrong command line.
inline int Usage(const char* program, const char* options) {
    std::fprintf(stderr, "usage: %s %s\n", program, options);
    return 2;
}

// A count given as an option's value: at least 1.
inline int Count(const char* value) {
    return std::max(1, std::atoi(value));
}

// The q7n-classic of the build this benchmark belongs to.
inline std::filesystem::path ThisBuildsApp() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "q7n-classic";
}

// A program a benchmark starts, and the name its figures are printed under.
struct Program {
    std::string label;
    std::filesystem::path path;
};

// The builds of q7n-classic a benchmark compares, and its rounds: this
// build's, which --app PATH replaces, then one more for each --other PATH;
// --rounds N rounds.
struct Builds {
    int rounds;
    std::vector<std::filesystem::path> paths{ThisBuildsApp()};

    // Takes `option` if it is one of the three; false for any other name.
    bool Take(const std::string& option, const char* value) {
        if (option == "--rounds")
            rounds = Count(value);
        else if (option == "--app")
            paths.front() = value;
        else if (option == "--other")
            paths.push_back(value);
        else
            return false;
        return true;
    }

    // Each build named by its path, but the first, when others are
    // compared with it, as this build.
    std::vector<Program> Labelled() const {
        std::vector<Program> programs;
        for (const std::filesystem::path& path : paths)
            programs.push_back({path.string(), path});
        if (programs.size() > 1)
            programs.front().label = "q7n-classic (this build)";
        return programs;
    }
};

} // namespace BenchSupport
