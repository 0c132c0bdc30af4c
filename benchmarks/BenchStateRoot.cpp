/*
 * Resets the clock once the member root_ has been built.
 */
#include "benchmarks/BenchStateRoot.h"

#include "Platform/core/Clock.h"

namespace Norvik::Benchmarks {

BenchStateRoot::BenchStateRoot()
{
    Platform::SetClock(nullptr);
}

} // namespace Norvik::Benchmarks
