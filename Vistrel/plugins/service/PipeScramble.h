// The scramble key of the display service's pipe messages: byte i of a frame
// is combined with (i + A) mod M. Every end of every pipe uses this pair.
#pragma once

#include <cstdint>

namespace Lumira::PipeScramble {

inline constexpr std::uint32_t Addend = 0x5A;
inline constexpr std::uint32_t Modulus = 251;

} // namespace Lumira::PipeScramble
