// A fresh state root for one benchmark program, removed at its end. Unlike a
// test, a benchmark keeps the real clock: it measures real time.
#pragma once

#include "Platform/testsupport/TempStateRoot.h"

namespace Norvik::Benchmarks {

class BenchStateRoot {
public:
    BenchStateRoot();

    const std::filesystem::path& Path() const { return root_.Path(); }

private:
    Platform::Testing::TempStateRoot root_;
};

} // namespace Norvik::Benchmarks
