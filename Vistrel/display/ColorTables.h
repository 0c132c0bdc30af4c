// Conversions between the display's gamma ramp (three 256-entry 16-bit ramps)
// and 1D look-up tables of any length (interleaved red, green, blue doubles in
// 0..1), the 3x3 matrix product and the packed identity 3D table.
#pragma once

#include <cstddef>
#include <cstdint>

// 1 after writing trunc(count / 3) points; 0, writing nothing, below two points.
int ResampleRampToLut(const std::uint16_t* ramp /* 768 */, double* lut, std::size_t count);
// 1 after overwriting the ramp; values are limited to 0..65535. Raises
// std::runtime_error for fewer than five points.
int ResampleLutToRamp(std::uint16_t* ramp /* 768 */, const double* lut, std::size_t count);
// out = a x b, row by row; out may be a or b.
void MultiplyMatrix3x3(const double* a, const double* b, double* out);
// 17^3 words: red in bits 20-29, green 10-19, blue 0-9; bits 30 and 31 kept.
void Test3DLut(std::uint32_t* table /* 4913 */);
