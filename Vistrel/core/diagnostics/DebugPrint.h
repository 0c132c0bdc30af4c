// Vistrel's diagnostics: printf-style lines to the debugger output, written
// only when the process-wide log level allows. A normal run is silent.
#pragma once

#include "Vistrel/core/diagnostics/DebugArgument.h"
#include "Vistrel/core/diagnostics/DebugFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Lumira {

// Levels at which the functions below write.
inline constexpr std::int32_t DebugLogLevel = 3;
inline constexpr std::int32_t ErrorLogLevel = 1;
// Formatted lines are cut to this many characters (the buffer less its terminator).
inline constexpr std::size_t DebugLineLimit = 2047;

// 0 at program start.
std::int32_t GetDebugLogLevel();
void SetDebugLogLevel(std::int32_t level);
// Raises the level to 3 when "LumiraLOG" is set and not empty.
void ApplyLogSwitch();

namespace DebugPrintDetail {

enum class Width { Narrow, Wide };

// The formatted text alone, for the other printf-style writers.
std::string FormatText(std::string_view format, std::span<const DebugArgument> arguments);

// Formats and writes one line when the level is at least `minimumLevel`.
void Write(std::int32_t minimumLevel, Width width, std::string_view format, std::span<const DebugArgument> arguments);

// Write, with the arguments gathered only when the level lets the line out.
template <class... Args>
void Print(std::int32_t minimumLevel, Width width, std::string_view format, const Args&... args)
{
    if (GetDebugLogLevel() < minimumLevel) {
        return;
    }
    const std::array<DebugArgument, sizeof...(Args)> arguments{DebugArgument(args)...};
    Write(minimumLevel, width, format, arguments);
}

} // namespace DebugPrintDetail

// Wide text: cut at 2047 UTF-16 units.
template <class... Args>
void DebugPrintW(DebugFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    DebugPrintDetail::Print(DebugLogLevel, DebugPrintDetail::Width::Wide, format.Text(), args...);
}

// Narrow text: cut at 2047 bytes.
template <class... Args>
void DebugPrintA(DebugFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    DebugPrintDetail::Print(DebugLogLevel, DebugPrintDetail::Width::Narrow, format.Text(), args...);
}

// As DebugPrintW, written from level 1 up.
template <class... Args>
void ErrorPrintW(DebugFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    DebugPrintDetail::Print(ErrorLogLevel, DebugPrintDetail::Width::Wide, format.Text(), args...);
}

} // namespace Lumira
