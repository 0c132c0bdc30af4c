// The process's source of small random numbers, such as the live tile's tags:
// drawn from the system's entropy unless a test seeded it, in which case the
// same seed gives the same numbers.
#pragma once

#include <cstdint>

namespace Platform {

// A whole number from `minimum` to `maximum`, both included (minimum <= maximum).
std::int32_t NextRandom(std::int32_t minimum, std::int32_t maximum);

// Makes the following draws repeat for one seed; a process reset goes back to
// the system's entropy.
void SeedRandomForTest(std::uint32_t seed);

} // namespace Platform
