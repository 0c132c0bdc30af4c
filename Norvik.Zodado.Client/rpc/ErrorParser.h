// The layout of a service status. Bits 31-30 give the origin of an application
// code (00 service module, 01 service host, 10 client), bit 29 marks an
// application code, bit 28 is always clear in one, bits 27-0 are the number.
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorOrigin.h"

#include <cstdint>

namespace Norvik::Zodado::Client::Error {

class ErrorParser {
public:
    static constexpr std::uint32_t NorvikServiceErrorCodeBitMask = 0x20000000u;
    static constexpr std::uint32_t NorvikServiceHostErrorCodeBitMask = 0x60000000u;
    static constexpr std::uint32_t NorvikClientErrorCodeBitMask = 0xA0000000u;
    static constexpr std::uint32_t ZirReservedBitMask = 0x0FFFFFFFu;
    static constexpr std::uint32_t ApplicationErrorCodeBitMask = 0x20000000u;
    static constexpr std::int32_t NorvikZirSuccess = 0;

    // Each gives 0 for 0, else the code number ORed with its origin's bits.
    static std::int32_t ServiceApplicationErrorCode(std::int32_t status);
    static std::int32_t ServiceHostApplicationErrorCode(std::int32_t status);
    static std::int32_t ClientApplicationErrorCode(std::int32_t status);
    static std::int32_t ApplicationErrorCode(std::int32_t err, std::uint32_t mask);

    static bool IsApplicationErrorCode(std::int32_t status);
    static bool IsSystemErrorCode(std::int32_t status);
    static ErrorOrigin GetErrorOrigin(std::int32_t status);
};

} // namespace Norvik::Zodado::Client::Error
