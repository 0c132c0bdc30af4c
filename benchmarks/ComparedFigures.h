// The main of every benchmark program: runs the registered benchmarks as the
// library does, then prints one line per comparison, the subject's real time
// per iteration over its baseline's, e.g. "KREL command / raw round trip: 1.3x".
#pragma once

#include <string>
#include <vector>

namespace Norvik::Benchmarks {

struct Comparison {
    std::string label;    // printed before the ratio
    std::string subject;  // benchmark names as the library reports them
    std::string baseline;
};

// `defaultFlags` come before the command line's, which can override them.
int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons,
                  const std::vector<std::string>& defaultFlags = {});

// For figures taken on a busy machine: repetitions of every benchmark in a
// random order, so a burst of load falls on both sides of a comparison, and
// the median of each.
std::vector<std::string> InterleavedRepetitions();

} // namespace Norvik::Benchmarks
