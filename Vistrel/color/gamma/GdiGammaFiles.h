// The two files a display's gamma settings live in, as bytes. Both are read
// from disk, so the decoders take any bytes and never fail loudly.
//
// "gdi.settings": the 64-byte record (size field 64, reserved 0, brightness,
// contrast, red, green and blue gains as doubles, colour preset, display mode,
// ramp-saved flag, reserved 0; little-endian), then the user's three gains as
// doubles. The 24 gain bytes are optional when read: older files hold the
// record alone.
// "gdi.gammaramp": the 1540-byte base ramp block (size field 1540, then red,
// green and blue tables of 256 16-bit entries).
#pragma once

#include "Vistrel/color/GdiSettings.h"
#include "Vistrel/display/GammaRamp.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Lumira {

inline constexpr std::size_t GdiSettingsRecordBytes = 64;
inline constexpr std::size_t GdiUserGainsBytes = 24;
inline constexpr std::size_t GdiSettingsFileBytes = GdiSettingsRecordBytes + GdiUserGainsBytes;
inline constexpr std::size_t GammaRampFileBytes = 1540;

inline constexpr const char* GdiSettingsFileName = "gdi.settings";
inline constexpr const char* GammaRampFileName = "gdi.gammaramp";

std::string EncodeGdiSettingsFile(const GdiSettings& settings, const GdiUserGains& gains);

struct GdiSettingsFileParts {
    bool record = false;
    bool gains = false;
};

// Takes the record when its size field is 64 and each double is finite, and
// the gains when all 24 bytes are there and finite; a part not taken leaves
// its output as it was.
GdiSettingsFileParts DecodeGdiSettingsFile(std::string_view bytes, GdiSettings& settings, GdiUserGains& gains);

std::string EncodeGammaRampFile(const GammaRampBlock& block);

// Takes all 1540 bytes when the size field is 1540; otherwise `block` stays.
bool DecodeGammaRampFile(std::string_view bytes, GammaRampBlock& block);

} // namespace Lumira
