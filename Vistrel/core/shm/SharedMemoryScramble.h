// The position-dependent scramble of published shared-memory blocks. The
// reading side (the shell's context-menu extension, and the simulators) uses
// this very sequence; changing it breaks every reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Lumira {

// The value combined with the byte at `position` of a block.
std::uint8_t ScrambleValue(std::size_t position);

// Scrambles in place; applying it again restores the bytes.
void ScrambleBlock(std::span<std::uint8_t> block);

// The checksum stored in a block's last byte: the sum of all other bytes, modulo 256.
std::uint8_t BlockChecksum(std::span<const std::uint8_t> block);

} // namespace Lumira
