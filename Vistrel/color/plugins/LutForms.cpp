/*
 * Builds neutral colour tables and converts callers' tables into the byte layouts the display
 * objects read. The three-dimensional builders share one index rule and scale its result by the
 * entry size of their form. Each function returns a new vector and keeps nothing between calls.
 */
#include "Vistrel/color/plugins/LutForms.h"

#include "Platform/core/ConsoleOutput.h"

#include <algorithm>
#include <cstring>

namespace Lumira::LutForms {

namespace {

// The index counts doubles, not bytes or grid entries, so a grid entry starts at three times its
// Index.
void PutDouble(std::vector<std::uint8_t>& table, std::size_t index, double value)
{
    std::memcpy(table.data() + index * sizeof(double), &value, sizeof value);
}

// The last argument varies fastest: Index(1, 2, 3) is (1 x 17 + 2) x 17 + 3 = 326.
std::size_t Index(int a, int b, int c) { return (static_cast<std::size_t>(a) * kGrid + b) * kGrid + c; }

} // namespace

std::vector<std::uint8_t> IdentityRamps()
{
    std::vector<std::uint8_t> ramps(kRampBytes);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            // The factor 257 spreads 0-255 over the whole 16-bit range: 128 gives 32896 and 255
            // gives exactly 65535.
            const auto value = static_cast<std::uint16_t>(i * 257);
            std::memcpy(ramps.data() + (channel * 256 + i) * 2, &value, sizeof value);
        }
    }
    return ramps;
}

std::vector<std::uint8_t> RampRecord(const std::vector<std::uint8_t>& ramps)
{
    std::vector<std::uint8_t> record(kRecordBytes, 0);
    // Longer input is cut at the ramp size, and shorter input leaves zeros behind it, so the
    // record's length is fixed.
    std::memcpy(record.data() + kRecordHeader, ramps.data(), std::min(ramps.size(), kRampBytes));
    return record;
}

std::vector<std::uint8_t> IdentityPacked3DLut()
{
    // The last level is 1023 because 16 x 64 = 1024 needs an eleventh bit and would spill into the
    // neighbouring field.
    const auto level = [](int n) -> std::uint32_t { return n == kGrid - 1 ? 1023u : static_cast<std::uint32_t>(n) * 64; };
    std::vector<std::uint8_t> table(kPackedBytes);
    for (int a = 0; a < kGrid; ++a) {
        for (int b = 0; b < kGrid; ++b) {
            for (int c = 0; c < kGrid; ++c) {
                const std::uint32_t entry = level(a) << 20 | level(b) << 10 | level(c);
                std::memcpy(table.data() + Index(a, b, c) * 4, &entry, sizeof entry);
            }
        }
    }
    Platform::WriteConsoleText("HW 3D LUT Test\n");
    return table;
}

std::vector<std::uint8_t> IdentityDouble3DLut()
{
    std::vector<std::uint8_t> table(kDoubleBytes);
    for (int a = 0; a < kGrid; ++a) {
        for (int b = 0; b < kGrid; ++b) {
            for (int c = 0; c < kGrid; ++c) {
                const std::size_t i = Index(a, b, c) * 3;
                PutDouble(table, i, a * 0.0625);
                PutDouble(table, i + 1, b * 0.0625);
                PutDouble(table, i + 2, c * 0.0625);
            }
        }
    }
    return table;
}

std::vector<std::uint8_t> ProfileTableToDouble(const std::uint8_t* packed)
{
    std::vector<std::uint8_t> table(kDoubleBytes);
    for (int r = 0; r < kGrid; ++r) {
        for (int g = 0; g < kGrid; ++g) {
            for (int b = 0; b < kGrid; ++b) {
                // Reading with the arguments swapped turns the order round: red 1, green 0, blue 0
                // comes from entry 1 and goes to entry 289. The fourth byte of each entry is not
                // read.
                const std::uint8_t* entry = packed + Index(b, g, r) * 4;
                const std::size_t i = Index(r, g, b) * 3;
                for (int channel = 0; channel < 3; ++channel) {
                    PutDouble(table, i + channel, entry[channel] / 255.0);
                }
            }
        }
    }
    return table;
}

} // namespace Lumira::LutForms
