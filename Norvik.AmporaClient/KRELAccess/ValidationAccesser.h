// Runs the platform validation for the splash page: its verdict is left in
// AppState::IsValidationFailure, and any error of it becomes status 11.
// Stateless; one per validation.
#pragma once

#include "Platform/async/Task.h"

namespace Norvik::AmporaClient::KRELAccess {

class ValidationAccesser {
public:
    Platform::Task<void> CheckPowerValidation();
};

} // namespace Norvik::AmporaClient::KRELAccess
