// The 3D table that gives each of six hue sectors (red, yellow, green, cyan,
// blue, magenta) a saturation weight, shared by both control-library families.
#pragma once

#include "Platform/vendor/igcl/IgclApi.h"

#include <array>
#include <vector>

using SaturationWeights = std::array<double, 6>;

// The CIELAB hue of an sRGB colour as a fraction of the circle, in [0, 1).
double ComputeLabHue(double r, double g, double b);
// The weight of a hue, between the weights of the two sector anchors around it.
double SaturationWeightForHue(double hue, const SaturationWeights& weights);
// The colour with its chroma scaled by the weight of its hue.
Platform::Igcl::ThreeDLutColor AdjustSaturation(double r, double g, double b, const SaturationWeights& weights);
// N^3 entries, blue fastest, red slowest; the identity grid when every weight is 1.
// kErrorInvalidArgument for N below 2.
Platform::Igcl::Result GeneratePartialSaturation3DLut(std::uint32_t n, const SaturationWeights& weights,
                                                       std::vector<Platform::Igcl::ThreeDLutColor>& table);
