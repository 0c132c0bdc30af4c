// The codes and texts of the service module "WMIService".
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums {

// The failure codes run without a gap from 0x20000001, and their low digits give the place of the
// matching text in ErrorMessages(). Changing a value here means moving its text as well.
class WMIServiceErrors {
public:
    static constexpr std::int32_t NorvikZirSuccess = 0;
    // First text of the table. All codes fit a positive 32-bit signed number; this one appears as
    // 536870913 when printed in decimal.
    static constexpr std::int32_t FunctionNotFoundError = 0x20000001;
    static constexpr std::int32_t InternalError = 0x20000002;
    static constexpr std::int32_t CommandNullError = 0x20000003;
    static constexpr std::int32_t CommandTypeNullError = 0x20000004;
    static constexpr std::int32_t InputDataSizeNullError = 0x20000005;
    static constexpr std::int32_t InputDataNullError = 0x20000006;
    static constexpr std::int32_t InputDataInvalidError = 0x20000007;
    static constexpr std::int32_t ReturnDataSizeNullError = 0x20000008;
    // Its text lists 0, 4, 128, 1024 and 4096 as the sizes allowed, so 256 falls outside them.
    static constexpr std::int32_t ReturnDataSizeInvalidError = 0x20000009;
    // The count is hexadecimal: 0A follows 09 and marks the tenth text.
    static constexpr std::int32_t BiosWmiEventNotificationAlreadyRegisteredError = 0x2000000A;
    static constexpr std::int32_t BiosWmiEventNotificationNotRegisteredError = 0x2000000B;
    static constexpr std::int32_t GetWmiPropertyNullError = 0x2000000C;
    static constexpr std::int32_t GetWmiPropertyInvalidError = 0x2000000D;
    static constexpr std::int32_t GetWmiClassNullError = 0x2000000E;
    static constexpr std::int32_t GetWmiClassInvalidError = 0x2000000F;
    // 10 follows 0F here, so this is the sixteenth text, not the tenth.
    static constexpr std::int32_t GetWmiFilterInvalidError = 0x20000010;
    static constexpr std::int32_t GetWmiNamespaceNullError = 0x20000011;
    static constexpr std::int32_t GetWmiNamespaceInvalidError = 0x20000012;
    static constexpr std::int32_t BiosWmiFilterEventInvalidError = 0x20000013;
    // SetBiosSettingRequest already refuses an absent or empty name, and likewise a value, before
    // anything is sent.
    static constexpr std::int32_t SetBiosSettingNameNullError = 0x20000014;
    static constexpr std::int32_t SetBiosSettingValueNullError = 0x20000015;
    static constexpr std::int32_t FailedToParseJsonError = 0x20000016;
    static constexpr std::int32_t OverMaxOutputMessageSizeError = 0x20000017;
    static constexpr std::int32_t NotImplementedOnThisOS = 0x20000018;
    static constexpr std::int32_t SMBiosRequestTypeUnknownError = 0x20000019;
    static constexpr std::int32_t SMBiosRequestIndexNotSupportError = 0x2000001A;
    static constexpr std::int32_t NorvikAcpiCreateFileError = 0x2000001B;
    // 1C is 28, the number of texts in the table; the next code would be 0x2000001D.
    static constexpr std::int32_t NorvikAcpiDeviceIoControlError = 0x2000001C;

    // Every code but success, with its text.
    static const Error::ErrorTable& ErrorMessages();
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums
