// The service host's codes and texts.
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>

namespace Norvik::Zodado::Client::Error {

// Service host status values, all positive as signed 32-bit numbers. Logs print statuses in
// decimal, so 0x60000002 shows up there as 1610612738.
class ServiceHostErrors {
public:
    static constexpr std::int32_t NorvikServiceHostNullParam = 0x60000001;
    static constexpr std::int32_t NorvikServiceHostNotReady = 0x60000002;
    static constexpr std::int32_t NorvikServiceHostErrorStartingSession = 0x60000003;
    static constexpr std::int32_t NorvikServiceHostModuleIsNull = 0x60000004;
    static constexpr std::int32_t NorvikServiceHostInvalidModuleName = 0x60000005;
    static constexpr std::int32_t NorvikServiceHostUnableToLoadModule = 0x60000006;

    // The reference stays valid between calls; callers share the table and cannot change it.
    static const ErrorTable& Errors();
};

} // namespace Norvik::Zodado::Client::Error
