// A rectangle as fractions of a display's work area, the heap record that
// DP_MSG_SNAP_TO_NEW_CELL and DP_MSG_PLACE_AT_FRACTION carry; the handler that
// carries the message out owns and frees it.
#pragma once

#include <cstdint>
#include <memory>

namespace Lumira {

struct FractionRect {
    std::int32_t display = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The message parameter that hands a record to the dispatcher.
inline std::uint64_t ReleaseToMessage(std::unique_ptr<FractionRect> record)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record.release()));
}

// Takes the record back from a message parameter; null for 0.
inline std::unique_ptr<FractionRect> TakeFromMessage(std::uint64_t param)
{
    return std::unique_ptr<FractionRect>(reinterpret_cast<FractionRect*>(static_cast<std::uintptr_t>(param)));
}

} // namespace Lumira
