// The display-service client's writes for Vistrel (plug-in 13).
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Lumira {

class ILumiraService {
public:
    virtual ~ILumiraService() = default;

    // Has the service write a text value; `key` is "HKLM\" and a key path.
    virtual bool SendTexts3(std::string_view key, std::string_view name, std::string_view value) = 0;
    // Hands the scaler-input helper up to eight rectangles; the rest are dropped.
    virtual bool SendScalerRects(std::span<const RECT> rects) = 0;
    // Requests of the second session pipe, which this product does not name:
    // they fail after their tries.
    virtual bool SendValues15(std::uint32_t first, std::uint32_t second) = 0;
    virtual bool QueryPair25(std::uint32_t& first, std::uint32_t& second) = 0;
};

} // namespace Lumira
