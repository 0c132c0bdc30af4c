// The codes and texts of the service module "CustomTriggerService".
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

// Success is 0, and the eight errors run without a gap from 0x20000001 to 0x20000008. The table
// lists its texts in this same order without naming the codes, so a new code belongs at the end,
// together with its text.
class CustomTriggerServiceErrors {
public:
    static constexpr std::int32_t NorvikZirSuccess = 0;
    static constexpr std::int32_t FunctionNotFoundError = 0x20000001;
    static constexpr std::int32_t InternalError = 0x20000002;
    static constexpr std::int32_t TriggerIdNullError = 0x20000003;
    static constexpr std::int32_t EventIdNullError = 0x20000004;
    static constexpr std::int32_t FailedToParseJsonError = 0x20000005;
    static constexpr std::int32_t SetupEventSinkError = 0x20000006;
    // An error code, distinct from the similarly named plain result in
    // BiosEventCustomTriggerResults, whose value is 2.
    static constexpr std::int32_t SpecifiedTriggerIdHasNotStartedCustomTriggerError = 0x20000007;
    static constexpr std::int32_t InternalErrorBiosEventListeningStopped = 0x20000008;

    // Every code but success, with its text.
    static const Error::ErrorTable& ErrorMessages();
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
