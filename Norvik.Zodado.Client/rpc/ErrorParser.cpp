/*
 * Builds and classifies service statuses by their top four bits. The three origin-specific
 * builders pass their mask to ApplicationErrorCode, and GetErrorOrigin reads the same masks back.
 * Zero means success throughout and is neither an application nor a system code.
 */
#include "Norvik.Zodado.Client/rpc/ErrorParser.h"

namespace Norvik::Zodado::Client::Error {

std::int32_t ErrorParser::ApplicationErrorCode(std::int32_t err, std::uint32_t mask)
{
    if (err == 0) {
        return 0;
    }
    // The old top four bits are lost: 0x80070005 with the service host mask gives 0x60070005.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(err) & ZirReservedBitMask) | mask);
}

std::int32_t ErrorParser::ServiceApplicationErrorCode(std::int32_t status)
{
    return ApplicationErrorCode(status, NorvikServiceErrorCodeBitMask);
}

std::int32_t ErrorParser::ServiceHostApplicationErrorCode(std::int32_t status)
{
    return ApplicationErrorCode(status, NorvikServiceHostErrorCodeBitMask);
}

std::int32_t ErrorParser::ClientApplicationErrorCode(std::int32_t status)
{
    return ApplicationErrorCode(status, NorvikClientErrorCodeBitMask);
}

bool ErrorParser::IsApplicationErrorCode(std::int32_t status)
{
    return status != 0 && (static_cast<std::uint32_t>(status) & ApplicationErrorCodeBitMask) != 0;
}

bool ErrorParser::IsSystemErrorCode(std::int32_t status)
{
    return status != 0 && (static_cast<std::uint32_t>(status) & ApplicationErrorCodeBitMask) == 0;
}

ErrorOrigin ErrorParser::GetErrorOrigin(std::int32_t status)
{
    // Bit 28 is part of the comparison, so 0x30000001 does not match the service mask and ends as
    // Unknown.
    const std::uint32_t top = static_cast<std::uint32_t>(status) & 0xF0000000u;
    if (top == NorvikServiceErrorCodeBitMask) {
        return ErrorOrigin::Service;
    }
    if (top == NorvikServiceHostErrorCodeBitMask) {
        return ErrorOrigin::ServiceHost;
    }
    if (top == NorvikClientErrorCodeBitMask) {
        return ErrorOrigin::Client;
    }
    // Tested apart because IsSystemErrorCode is false for zero, which would otherwise end as
    // Unknown.
    if (status == 0) {
        return ErrorOrigin::NoError;
    }
    if (IsSystemErrorCode(status)) {
        return ErrorOrigin::System;
    }
    // Bit 29 set with bit 28 set, or with origin bits 11: no known origin.
    return ErrorOrigin::Unknown;
}

} // namespace Norvik::Zodado::Client::Error
