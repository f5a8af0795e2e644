// The command lines of the benchmarks that watch the real window: options
// given as `--name value` pairs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace BenchSupport
