// A "ct.dat" image built field by field, little-endian, for the tests of
// the table file and of what reads its records.
#pragma once

#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace ColorSpaceTesting {

// A colour table image built field by field, little-endian.
struct TableImage {
    std::string bytes = std::string(CColorSpaceDataBinQVZ2::kFileSize, '\0');

    void Text(std::size_t offset, const std::string& text) { std::memcpy(bytes.data() + offset, text.data(), text.size()); }
    void U32(std::size_t offset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>(v >> (8 * i));
        }
    }
    void U16(std::size_t offset, std::uint16_t v)
    {
        bytes[offset] = static_cast<char>(v);
        bytes[offset + 1] = static_cast<char>(v >> 8);
    }
    void F32(std::size_t offset, float v) { U32(offset, std::bit_cast<std::uint32_t>(v)); }
    void F64(std::size_t offset, double v)
    {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        U32(offset, static_cast<std::uint32_t>(bits));
        U32(offset + 4, static_cast<std::uint32_t>(bits >> 32));
    }
    // Rx, Ry, Gx, Gy, Bx, By, Wx, Wy.
    void Primaries(const float (&p)[8])
    {
        const std::size_t offsets[8] = {58, 62, 70, 74, 82, 86, 94, 98};
        for (int i = 0; i < 8; ++i) {
            F32(offsets[i], p[i]);
        }
    }
    // Entry i named `name` with a row-major matrix (the file stores it by columns).
    void Space(std::size_t i, const std::string& name, const double (&rows)[9])
    {
        Text(Entry(i), name);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                F64(Entry(i) + CColorSpaceDataBinQVZ2::kMatrixOffset + 8 * (3 * c + r), rows[3 * r + c]);
            }
        }
    }
    // Ramp entry `index` of channel 0 (red), 1 or 2 of entry i.
    void Ramp(std::size_t i, int channel, int index, std::uint16_t value)
    {
        U16(Entry(i) + CColorSpaceDataBinQVZ2::kRampOffset + 2 * (256 * channel + index), value);
    }
    // Profile value k (ColorProfileValues order) of entry i.
    void Profile(std::size_t i, int k, std::uint32_t value)
    {
        U32(Entry(i) + CColorSpaceDataBinQVZ2::kProfileOffset + 4 * k, value);
    }
    static std::size_t Entry(std::size_t i) { return CColorSpaceDataBinQVZ2::kFirstEntry + CColorSpaceDataBinQVZ2::kEntrySize * i; }
};

} // namespace ColorSpaceTesting
