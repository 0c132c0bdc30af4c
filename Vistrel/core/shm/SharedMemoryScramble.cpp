/*
 * Combines bytes with a position-dependent sequence by exclusive or, and sums blocks for their
 * checksum; neither operation keeps any state.
 */
#include "Vistrel/core/shm/SharedMemoryScramble.h"

#include <array>

namespace Lumira {

namespace {

constexpr std::array<std::uint8_t, 32> ScrambleTable{
    0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x09, 0xD2, 0x3F, 0x94, 0x70, 0xAE, 0x05, 0xE9, 0x4C,
    0x38, 0xB1, 0x7D, 0x12, 0xCF, 0x66, 0x83, 0x2A, 0xF0, 0x59, 0x1E, 0xA7, 0x44, 0xDB, 0x0C, 0x95,
};

} // namespace

// The table repeats every 32 positions and the round number varies it: position 33 takes entry 1
// combined with 1 * 0x9D.
std::uint8_t ScrambleValue(std::size_t position)
{
    return static_cast<std::uint8_t>(ScrambleTable[position % ScrambleTable.size()] ^
                                     static_cast<std::uint8_t>((position / ScrambleTable.size()) * 0x9D));
}

void ScrambleBlock(std::span<std::uint8_t> block)
{
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] ^= ScrambleValue(i);
    }
}

std::uint8_t BlockChecksum(std::span<const std::uint8_t> block)
{
    std::uint8_t sum = 0;
    // Written as i + 1 < size so that an empty block gives 0 instead of wrapping around.
    for (std::size_t i = 0; i + 1 < block.size(); ++i) {
        sum = static_cast<std::uint8_t>(sum + block[i]);
    }
    return sum;
}

} // namespace Lumira
