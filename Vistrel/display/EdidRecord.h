// sEDID_V1: a monitor's EDID base block (structure version 1), kept byte for
// byte, with the decoders the display layer reads from it. Every holder keeps
// its own copy; the decoders read only inside the 128 bytes, so a block that
// arrived short is held zero-padded and never read past.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace LumiraSDK {

struct EdidChromaticity {
    double redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0, whiteX = 0, whiteY = 0;
};

struct sEDID_V1 {
    static constexpr std::size_t kSize = 128;
    static constexpr std::size_t kDescriptorOffset = 54;
    static constexpr std::size_t kDescriptorSize = 18;
    static constexpr std::size_t kDescriptorCount = 4;
    static constexpr std::size_t kDescriptorTextSize = 13;
    static constexpr std::size_t kModelCodeOffset = 95;

    std::array<BYTE, kSize> bytes{};

    // The first 128 bytes of what was received; a shorter block is zero-padded.
    static sEDID_V1 FromBytes(std::span<const BYTE> received);

    // Three letters and the product code as four hexadecimal digits, e.g. "ABC1234".
    std::string GetPnpId() const;
    // The text of the first serial-number descriptor (tag 0xFF), ended at its
    // first line feed or NUL; false, text untouched, when there is none.
    bool GetSerialNumber(std::string& serial) const;
    // The five bytes at offset 95, zero-terminated.
    std::array<char, 6> GetModelCode() const;
    // Each coordinate its ten bits over 1024.
    EdidChromaticity GetChromaticity() const;
};

} // namespace LumiraSDK
