// The request of the display service's scaler-input pipe: one 144-byte
// record, sent and answered raw, without the pipe message's framing.
#pragma once

#include "Vistrel/plugins/service/PipeRecord.h"

#include <cstddef>
#include <cstdint>

namespace Lumira::ScalerPipe {

inline constexpr std::size_t RecordSize = 144;
inline constexpr std::uint32_t RectsRequest = 4;

// The rectangles that follow, at most eight; unused ones are zero.
inline constexpr U32Field RectCount{12};
inline constexpr RectArray Rects{16, 8};

} // namespace Lumira::ScalerPipe
