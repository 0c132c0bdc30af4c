#include "Platform/gdiplus/IcoFile.h"

namespace Platform {

std::optional<std::vector<IcoEntry>> ReadIcoDirectory(std::span<const std::uint8_t>) { return std::nullopt; }
std::optional<IcoEntry> PickIcoEntry(const std::vector<IcoEntry>&, int) { return std::nullopt; }
std::optional<GdiPixels> DecodeIcoImage(std::span<const std::uint8_t>, int) { return std::nullopt; }

} // namespace Platform
