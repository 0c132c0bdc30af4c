/*
 * Works out what a colour becomes after passing through an output's pipeline. A copy of the blocks
 * is taken once, and each colour is then carried through them in order, the clamped result of one
 * block being the input of the next. The functions for the block kinds keep no state and hand the
 * colour back unchanged when a block holds too few values for its kind, so a block that was never
 * set acts as the identity. Frames take the same path pixel by pixel, with 8-bit values scaled to
 * 0..1 and back.
 */
#include "Platform/vendor/igcl/IgclShownColour.h"

#include <algorithm>
#include <cmath>

namespace Platform::Igcl {

namespace {

// NaN is caught first because std::clamp would pass it through, and the LUTs turn the clamped
// value into an array index.
double Clamp01(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

Colour OneDLut(const IgclBlockState& block, const Colour& in)
{
    const std::size_t n = block.samples;
    if (n < 2 || block.values.size() < n * 3) {
        return in;
    }
    Colour out{};
    for (std::size_t c = 0; c < 3; ++c) {
        const double position = Clamp01(in[c]) * static_cast<double>(n - 1);
        // Capped at n - 2 so that low + 1 exists for an input of 1: with n = 4 the position is 3,
        // low is 2 and the fraction 1, which gives the last sample.
        const std::size_t low = std::min(static_cast<std::size_t>(position), n - 2);
        const double fraction = position - static_cast<double>(low);
        // The samples lie channel after channel: n for red, then n for green, then n for blue.
        const double* samples = block.values.data() + c * n;
        out[c] = samples[low] + fraction * (samples[low + 1] - samples[low]);
    }
    return out;
}

Colour ThreeDLut(const IgclBlockState& block, const Colour& in)
{
    const std::size_t n = block.samples;
    if (n < 2 || block.values.size() < n * n * n * 3) {
        return in; // never set: the identity the block starts as
    }
    std::size_t base[3];
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double position = Clamp01(in[c]) * static_cast<double>(n - 1);
        base[c] = std::min(static_cast<std::size_t>(position), n - 2);
        f[c] = position - static_cast<double>(base[c]);
    }
    const auto at = [&](std::size_t dr, std::size_t dg, std::size_t db) {
        const std::size_t index = ((base[0] + dr) * n + base[1] + dg) * n + base[2] + db;
        const double* v = block.values.data() + index * 3;
        return Colour{v[0], v[1], v[2]};
    };
    const double fx = f[0], fy = f[1], fz = f[2];
    // The tetrahedron of the cube that holds the point, from c000 to c111.
    Colour a, b, c;
    double wa, wb, wc;
    const Colour c000 = at(0, 0, 0), c111 = at(1, 1, 1);
    // The order of the fractions picks the tetrahedron: a is one step from c000 along the axis
    // with the largest fraction, b a second step along the middle one. Equal fractions lie on a
    // face shared by tetrahedra, so either branch gives the same colour.
    if (fx >= fy && fy >= fz) {
        a = at(1, 0, 0), b = at(1, 1, 0), wa = fx, wb = fy, wc = fz;
    } else if (fx >= fz && fz >= fy) {
        a = at(1, 0, 0), b = at(1, 0, 1), wa = fx, wb = fz, wc = fy;
    } else if (fz >= fx && fx >= fy) {
        a = at(0, 0, 1), b = at(1, 0, 1), wa = fz, wb = fx, wc = fy;
    } else if (fz >= fy && fy >= fx) {
        a = at(0, 0, 1), b = at(0, 1, 1), wa = fz, wb = fy, wc = fx;
    } else if (fy >= fz && fz >= fx) {
        a = at(0, 1, 0), b = at(0, 1, 1), wa = fy, wb = fz, wc = fx;
    } else {
        a = at(0, 1, 0), b = at(1, 1, 0), wa = fy, wb = fx, wc = fz;
    }
    c = c111;
    Colour out{};
    for (int k = 0; k < 3; ++k) {
        out[k] = c000[k] + wa * (a[k] - c000[k]) + wb * (b[k] - a[k]) + wc * (c[k] - b[k]);
    }
    return out;
}

Colour Matrix(const IgclBlockState& block, const Colour& in)
{
    if (block.values.size() < 15) {
        return in;
    }
    // The first six values are the offsets; the nine after them are the matrix, row by row.
    const double* m = block.values.data() + 6;
    Colour out{};
    for (int r = 0; r < 3; ++r) {
        out[r] = m[3 * r] * in[0] + m[3 * r + 1] * in[1] + m[3 * r + 2] * in[2];
    }
    return out;
}

} // namespace

IgclShownColour::IgclShownColour(std::vector<IgclBlockState> blocks) : blocks_(std::move(blocks)) {}

std::optional<IgclShownColour> IgclShownColour::Of(std::string_view output)
{
    auto blocks = IgclPipelineState(output);
    if (!blocks) {
        return std::nullopt;
    }
    return IgclShownColour(std::move(*blocks));
}

Colour IgclShownColour::Show(Colour colour) const
{
    for (const auto& block : blocks_) {
        switch (block.type) {
        case kBlockTypeOneDLut: colour = OneDLut(block, colour); break;
        case kBlockTypeThreeDLut: colour = ThreeDLut(block, colour); break;
        case kBlockTypeMatrix:
        case kBlockTypeMatrixWithOffsets: colour = Matrix(block, colour); break;
        default: break;
        }
        for (auto& channel : colour) {
            channel = Clamp01(channel);
        }
    }
    return colour;
}

void IgclShownColour::ShowFrame(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
{
    for (std::size_t p = 0; p < pixels; ++p) {
        const Colour shown = Show({in[3 * p] / 255.0, in[3 * p + 1] / 255.0, in[3 * p + 2] / 255.0});
        for (int c = 0; c < 3; ++c) {
            // The clamp keeps the product within 0..255, and rounding rather than truncating lets
            // an identity pipeline return each byte unchanged. The pixel was read in full before
            // this write, so in and out may be the same buffer.
            out[3 * p + c] = static_cast<std::uint8_t>(std::lround(shown[c] * 255.0));
        }
    }
}

} // namespace Platform::Igcl
