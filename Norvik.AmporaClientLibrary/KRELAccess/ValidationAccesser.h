// Runs the platform validation for a view model and turns any error of it
// into status 11. Stateless; one per validation.
#pragma once

#include "Platform/async/Task.h"

#include <cstdint>

namespace Norvik::AmporaClientLibrary::KRELAccess {

class ValidationAccesser {
public:
    Platform::Task<std::int32_t> CheckPowerValidation();
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
