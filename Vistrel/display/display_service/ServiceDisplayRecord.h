// One display that Lumira's display service drives, as the display-service
// driver keeps it and hands it to a display object as its monitor-info record.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

// The service display record, also the monitor-info record of a display that
// the service drives (208 bytes, little-endian).
struct ServiceDisplayRecord {
    static constexpr std::size_t kSize = 208;
    static constexpr std::size_t kTextSize = 32;

    DWORD monitorNumber = 0; // in Windows' list of present monitors, 1 to 8
    DWORD serviceNumber = 0; // the number the pipes address
    DWORD present = 1;
    std::string monitorId;   // at most 31 characters
    std::string serial;      // at most 31 characters
    std::array<BYTE, 128> edid{};
    DWORD key = 0;

    std::array<BYTE, kSize> ToBytes() const;
    static ServiceDisplayRecord FromBytes(std::span<const BYTE, kSize> bytes);
};
