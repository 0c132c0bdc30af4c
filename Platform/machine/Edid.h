// EDID base blocks (version 1.4) for the simulated monitors: built from a few
// identity fields, and read back for checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

inline constexpr std::size_t kEdidBlockSize = 128;

struct EdidFields {
    std::string pnpId = "NVK";      // three capital letters
    std::uint16_t productCode = 0;
    std::uint32_t serialNumber = 0;
    std::string model;              // monitor name descriptor, at most 13 characters kept
    int widthPx = 1920;
    int heightPx = 1080;
    int refreshHz = 60;
    int widthCm = 34;
    int heightCm = 19;
    int week = 10;
    int year = 2022;
};

// One 128-byte block: header, identity, sRGB chromaticity, the preferred
// timing, range limits, name and serial descriptors, no extension, checksum.
std::vector<std::uint8_t> BuildEdid(const EdidFields& fields);

// 128 bytes or more, the fixed header, and the first block's bytes summing to 0 mod 256.
bool IsValidEdidBlock(std::span<const std::uint8_t> edid);

struct EdidIdentity {
    std::string pnpId;
    std::uint16_t productCode = 0;
    std::uint32_t serialNumber = 0;
    std::string model; // empty when the block has no name descriptor
    int widthPx = 0;   // from the preferred timing
    int heightPx = 0;
};

// nullopt when the block is not valid.
std::optional<EdidIdentity> ReadEdidIdentity(std::span<const std::uint8_t> edid);

} // namespace Platform
