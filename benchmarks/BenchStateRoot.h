// A fresh state root for one benchmark program, removed at its end. Unlike a
// test, a benchmark keeps the real clock: it measures real time.
#pragma once

#include "Platform/testsupport/TempStateRoot.h"

namespace Norvik::Benchmarks {

class BenchStateRoot {
public:
    BenchStateRoot();

private:
    Platform::Testing::TempStateRoot root_;
};

} // namespace Norvik::Benchmarks
