// One colour space of a panel as every colour-space source delivers it: gamut
// values, three 256-entry gamma ramps and fifteen colour-profile values. A
// plain record, copied by value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

struct ColorProfileValues {
    enum Field {
        cbSize, whtLuminance, whtX, whtY, redX, redY, greenX, greenY, blueX, blueY,
        gama_A0, gama_A1, gama_A2, gama_A3, Type, kFieldCount
    };
    std::array<std::uint16_t, kFieldCount> values{};
};

struct ColorSpaceEntry {
    static constexpr std::size_t kGamutValues = 12;
    static constexpr std::size_t kRampSize = 256;

    // In the order of the source's key set; what a key set leaves is 0.
    std::array<float, kGamutValues> gamut{};
    float whiteX = 0, whiteY = 0, whiteZ = 0;
    std::int32_t Src = 0;
    std::int32_t Out = 0;
    std::array<std::uint16_t, kRampSize> red{}, green{}, blue{};
    ColorProfileValues colorProfileValues;
};

// Keys compared byte by byte.
using ColorSpaceRecords = std::map<std::string, ColorSpaceEntry>;
