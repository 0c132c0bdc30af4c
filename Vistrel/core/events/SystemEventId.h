// The ids under which window messages and window-event hooks are raised.
#pragma once

#include <cstdint>

namespace Lumira::SystemEventId {

inline constexpr std::uint32_t DisplayChange = 1;
inline constexpr std::uint32_t SessionChange = 2;
inline constexpr std::uint32_t PowerBroadcast = 3;
inline constexpr std::uint32_t DpiChanged = 4;
// A message from 4025 to 4124.
inline constexpr std::uint32_t PrivateMessage = 5;
inline constexpr std::uint32_t ForegroundChanged = 6;
inline constexpr std::uint32_t VisibleWindowDestroyed = 7;
inline constexpr std::uint32_t ObjectCreated = 8;
inline constexpr std::uint32_t LocationChanged = 9;
inline constexpr std::uint32_t MoveSizeStart = 10;
inline constexpr std::uint32_t MoveSizeEnd = 11;
inline constexpr std::uint32_t SettingChange = 15;
// Handled by the product's timers; never passed to listeners.
inline constexpr std::uint32_t Timer = 16;
inline constexpr std::uint32_t Command = 17;
inline constexpr std::uint32_t HotKey = 18;
inline constexpr std::uint32_t DeviceArrival = 19;
inline constexpr std::uint32_t DeviceRemoval = 20;
inline constexpr std::uint32_t DeviceArrivalLate = 22;
inline constexpr std::uint32_t DeviceRemovalLate = 23;
inline constexpr std::uint32_t Pivot = 24;
inline constexpr std::uint32_t App3005 = 26;
inline constexpr std::uint32_t App3006 = 28;
inline constexpr std::uint32_t App3007 = 29;

} // namespace Lumira::SystemEventId
