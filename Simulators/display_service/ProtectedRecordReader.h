// The first step of the service's protected pipes: one frame read from a
// client, unprotected, and cut to the record the pipe carries. A frame that
// is no valid message of at least that size is dropped unanswered.
#pragma once

#include "Platform/pipes/PipeConnection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Simulators::DisplayService {

std::optional<std::vector<std::uint8_t>> ReadProtectedRecord(Platform::PipeConnection& connection,
                                                             std::size_t recordSize);

} // namespace Simulators::DisplayService
