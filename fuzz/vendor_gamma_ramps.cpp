// Gamma-ramp records of any length and content as the vendor colour
// pipelines resample them: every channel's curve fitted through its points,
// sampled into a regamma table that holds finite values only.
#include "Vistrel/display/Display.h"
#include "Vistrel/display/RampSplines.h"
#include "Vistrel/display/nvidia/NVDisplay.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Short records are ramps of zeros, as the displays read them.
    std::array<std::uint16_t, 768> ramp{};
    if (size >= kDriverRampRecordSize) {
        std::memcpy(ramp.data(), data + kDriverRampHeader, sizeof ramp);
    }
    const CNVDisplay::Table table = CNVDisplay::RegammaTable(ramp);
    if (table.size() != CNVDisplay::kTableEntries * 3) {
        std::abort();
    }
    for (float v : table) {
        if (!std::isfinite(v)) {
            std::abort();
        }
    }
    // Knots straight from the bytes: unordered, repeated or too few never throw.
    std::vector<double> x, y;
    for (std::size_t i = 0; i + 1 < size && x.size() < 64; i += 2) {
        x.push_back(data[i] / 255.0);
        y.push_back(data[i + 1] / 255.0);
    }
    if (const auto spline = FitRampSpline(x, y)) {
        for (double t = 0.0; t <= 1.0; t += 0.125) {
            if (!std::isfinite(spline->Evaluate(t))) {
                std::abort();
            }
        }
    }
    return 0;
}
