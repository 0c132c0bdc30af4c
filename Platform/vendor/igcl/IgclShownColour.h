// The colour an output of the control-library stand-in shows: its pipeline's
// blocks applied in order to a colour of three channels from 0 to 1. A 1D LUT
// maps each channel through its own samples (linear between them); a 3D LUT
// maps the colour by tetrahedral interpolation on its grid (red index
// outermost, blue innermost); a matrix block multiplies by its 3x3 matrix.
// Each block's result is clamped to 0..1, as a display pipe clamps.
//
// The offsets of the matrix blocks are not applied: the drivers of this system
// write 1 into the first pre- and post-offset of every matrix they set, and the
// stand-in's own identity carries the same, so they mark the block rather than
// shift the colour.
#pragma once

#include "Platform/vendor/igcl/IgclLibrary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Platform::Igcl {

using Colour = std::array<double, 3>;

class IgclShownColour {
public:
    explicit IgclShownColour(std::vector<IgclBlockState> blocks);

    // A copy of the output's pipeline as it is now; nullopt for an unknown output.
    static std::optional<IgclShownColour> Of(std::string_view output);

    Colour Show(Colour colour) const;
    // Every pixel of an 8-bit RGB frame (three bytes a pixel), rounded back to 8 bits.
    void ShowFrame(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

private:
    std::vector<IgclBlockState> blocks_;
};

} // namespace Platform::Igcl
