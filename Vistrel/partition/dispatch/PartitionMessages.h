// The numbered messages by which the partition plug-in hands work to its
// window side; the dispatcher carries them out one at a time, in order.
#pragma once

#include <cstdint>

namespace Lumira {

inline constexpr std::uint32_t DP_MSG_APPLY_LAYOUT = 0x9001;
inline constexpr std::uint32_t DP_MSG_HIDE_GRIDS = 0x9003;
inline constexpr std::uint32_t DP_MSG_ACTIVATE_WINDOW = 0x9004;
inline constexpr std::uint32_t DP_MSG_PREVIEW_CELL = 0x9006;
inline constexpr std::uint32_t DP_MSG_SNAP_WINDOW = 0x9007;
inline constexpr std::uint32_t DP_MSG_SEND_TO_PANEL = 0x9008;
inline constexpr std::uint32_t DP_MSG_SHOW_GRIDS = 0x9009;
inline constexpr std::uint32_t DP_MSG_STARTED = 0x9012;
inline constexpr std::uint32_t DP_MSG_WINDOW_MOVED = 0x9017;
inline constexpr std::uint32_t DP_MSG_MOVE_SIZE_START = 0x9018;
inline constexpr std::uint32_t DP_MSG_MOVE_SIZE_END = 0x9019;
// These three carry a FractionRect (param2) that the handler frees.
inline constexpr std::uint32_t DP_MSG_PREVIEW_RECT = 0x901C;
inline constexpr std::uint32_t DP_MSG_SNAP_TO_NEW_CELL = 0x901D;
inline constexpr std::uint32_t DP_MSG_PLACE_AT_FRACTION = 0x901E;
// param1: the parked save request's ticket (CustomGridSaveRequest.h).
inline constexpr std::uint32_t DP_MSG_SAVE_CUSTOM_GRIDS = 0x901F;
inline constexpr std::uint32_t DP_MSG_DELAY = 0x9022;
inline constexpr std::uint32_t DP_MSG_SNAP_WINDOW_FULL = 0x9023;
inline constexpr std::uint32_t DP_MSG_DISPLAYS_CHANGED = 0x9024;

struct PartitionMessage {
    std::uint32_t message = 0;
    std::uint64_t param1 = 0;
    std::uint64_t param2 = 0;
    std::uint64_t extra = 0;
    friend bool operator==(const PartitionMessage&, const PartitionMessage&) = default;
};

} // namespace Lumira
