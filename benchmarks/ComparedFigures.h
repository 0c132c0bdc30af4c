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

int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons);

} // namespace Norvik::Benchmarks
