// The monitor control codes (MCCS VCP codes) Vistrel reads, writes or looks
// for in a capabilities list, each named once. They are carried as 32-bit
// integers, as IDdc carries them; narrower interfaces (IOsd's byte, a DDC/CI
// packet's byte) take them unchanged, since every code here fits a byte
// except the pseudo codes, which never reach a monitor.
#pragma once

#include <cstdint>

namespace Lumira::VcpCode {

inline constexpr std::int32_t RestoreFactoryDefaults = 0x04;
inline constexpr std::int32_t RestoreLuminanceContrast = 0x05;
inline constexpr std::int32_t RestoreColorDefaults = 0x08;
inline constexpr std::int32_t Brightness = 0x10;
inline constexpr std::int32_t Contrast = 0x12;
inline constexpr std::int32_t ColorPreset = 0x14;
inline constexpr std::int32_t RedGain = 0x16;
inline constexpr std::int32_t GreenGain = 0x18;
inline constexpr std::int32_t BlueGain = 0x1A;
inline constexpr std::int32_t AutoSetup = 0x1E;
inline constexpr std::int32_t InputSource = 0x60;
inline constexpr std::int32_t Volume = 0x62;
inline constexpr std::int32_t Mute = 0x8D;
inline constexpr std::int32_t ScreenOrientation = 0xAA;
inline constexpr std::int32_t HorizontalFrequency = 0xAC;
inline constexpr std::int32_t ApplicationEnableKey = 0xC6;
inline constexpr std::int32_t ControllerType = 0xC8;
inline constexpr std::int32_t FirmwareLevel = 0xC9;
// The monitor's display mode, which the on-screen-display plug-ins use as the view mode.
inline constexpr std::int32_t DisplayMode = 0xDC;
// The DDC/CI support test: a monitor that answers it speaks DDC/CI.
inline constexpr std::int32_t VcpVersion = 0xDF;
inline constexpr std::int32_t OsdMenuKey = 0xE1;
// Manufacturer codes looked for only in a capabilities list, where they tell monitor types apart.
inline constexpr std::int32_t ManufacturerE2 = 0xE2;
inline constexpr std::int32_t ManufacturerE3 = 0xE3;
// The brightness of the monitors that keep it outside 0x10 (Marlo, Tazmir, Pellin).
inline constexpr std::int32_t ManufacturerBrightness = 0xE5;
// The all-in-one panel's display-mode values above 0xFF send their high byte here.
inline constexpr std::int32_t DisplayModeHighByte = 0xEE;
inline constexpr std::int32_t PowerTablePointer = 0xEF;
inline constexpr std::int32_t PowerTableEntry = 0xF0;

// Pseudo codes: never sent to a monitor.
// 0x14 with the user presets 1 to 3 written as 0x0B to 0x0D.
inline constexpr std::int32_t UserColorPreset = 3969;
// The view model's three-dimensional look-up-table state.
inline constexpr std::int32_t LutOnly = 999;

} // namespace Lumira::VcpCode
