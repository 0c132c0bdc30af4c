// Little-endian fields of the presets' fixed-size binary records, read and
// written one by one; every read is checked against the data by the caller's
// bounds, and a text never runs past its field.
#pragma once

#include "Vistrel/core/features/IAppSync.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira::RecordBytes {

// The caller has checked offset + 4 <= bytes.size().
std::uint32_t ReadU32(std::string_view bytes, std::size_t offset);
// The caller has checked offset + 600 <= bytes.size(); the text ends at its
// first NUL or at the end of the field.
std::u16string ReadText(std::string_view bytes, std::size_t offset);

void AppendU32(std::string& out, std::uint32_t value);
// 300 units: at most 299 of the text (never half a pair), then zeros.
void AppendText(std::string& out, std::u16string_view text);

inline constexpr std::size_t TextBytes = AppSync::_SETTING::TextUnits * 2;
inline constexpr std::size_t SettingBytes = sizeof(AppSync::_SETTING);

// A record as stored: `size` is always written as 1812.
void AppendSetting(std::string& out, const AppSync::_SETTING& setting);
// The caller has checked offset + 1812 <= bytes.size().
AppSync::_SETTING ReadSetting(std::string_view bytes, std::size_t offset);

} // namespace Lumira::RecordBytes
