// The display service's Dravik pipes: message texts, DDC/CI packets to a
// display the service numbers from 1, and the replies read back. Requests are
// a plain 16-byte header (four little-endian 32-bit words) and, on the Write
// pipe, the payload; each pipe call is preceded by a user-defined control to
// the service "LumiraService".
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Lumira::Dravik {

inline constexpr std::string_view ServiceName = "LumiraService";
inline constexpr std::string_view MessagePipe = "\\\\.\\pipe\\Lumira_Service_Dravik_Message";
inline constexpr std::string_view WritePipe = "\\\\.\\pipe\\Lumira_Service_Dravik_Write";
inline constexpr std::string_view ReadPipe = "\\\\.\\pipe\\Lumira_Service_Dravik_Read";

inline constexpr DWORD WriteControl = 200;
inline constexpr DWORD ReadControl = 201;
inline constexpr DWORD MessageControl = 202;

inline constexpr std::size_t HeaderSize = 16;
inline constexpr std::size_t MaxPayload = 0x3FF0;
// The most a read asks for.
inline constexpr std::size_t MaxRead = 16386;
inline constexpr Platform::Milliseconds PipeTimeout{35000};

// Header: 0, display, 0, payload length; then the payload (at most MaxPayload
// bytes, more is cut).
std::vector<std::uint8_t> EncodeWrite(std::uint32_t display, std::span<const std::uint8_t> payload);
// Header: 0, display, bytes wanted, 0.
std::vector<std::uint8_t> EncodeRead(std::uint32_t display, std::uint32_t wanted);

struct WriteRequest {
    std::uint32_t display = 0;
    std::vector<std::uint8_t> payload;
};
struct ReadRequest {
    std::uint32_t display = 0;
    std::uint32_t wanted = 0;
};

// nullopt unless the request is a whole header whose length word matches the
// payload that follows it and stays within MaxPayload.
std::optional<WriteRequest> DecodeWrite(std::span<const std::uint8_t> request);
// nullopt unless the request is exactly one header asking for 1 to MaxRead bytes.
std::optional<ReadRequest> DecodeRead(std::span<const std::uint8_t> request);

// The decimal count at the start of an "EnumDisplays" reply, as the service
// writes it; 0 for anything that is not a count of at most `most` displays.
DWORD ParseDisplayCount(std::string_view text, DWORD most);

} // namespace Lumira::Dravik
