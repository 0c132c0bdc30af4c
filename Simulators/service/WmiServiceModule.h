// The module "WMIService": BIOS WMI commands and the firmware's WMI classes.
//
//   2    ExecuteBiosWmiCommand   {"command","commandType","inputDataSize","inputData"(Base64|null),"returnDataSize"}
//                                -> {"result":{"returnCode":N,"returnData":"<Base64>"}}
//   4    RegisterBiosWmiEventNotification    {"filterEvent":N} -> pending, event texts as
//                                progress, then {"result":<start result>} (BiosEventHub.h)
//   8    UnregisterBiosWmiEventNotification  {"filterEvent":N} -> {"result":<stop result>}
//   16   GetWmiPropertyValue     {"property","wmiClass","filter"(|null),"wmiNamespace"} -> {"result":<value>}
//   32   GetWmiPropertyMultiValues  same request -> {"result":[<values>]}
//   64   SetBiosSetting          {"name","value","password"} -> {"result":<BiosSettingStatus>}
//   128  SetBiosSystemDefaults   {"password"} -> {"result":<BiosSettingStatus>}
//   256  GetWmiClassObjectText   {"wmiClass","filter"(|null),"wmiNamespace"} -> {"result":"<object text>"}
// A null or absent filter selects every instance (the first one for 16 and 32). A
// filter that selects nothing (a setting the firmware does not list) gives 32 an
// empty list, and 16 and 256 the status FilterInvalid.
// Failures answer the module's statuses 0x20000000 + n (WmiServiceStatus below).
#pragma once

#include "Simulators/service/BiosEventHub.h"
#include "Simulators/service/FirmwareState.h"
#include "Simulators/service/ServiceCore.h"

#include <memory>
#include <string>

namespace Simulators::Service {

namespace WmiServiceStatus {
inline constexpr std::int32_t CommandNull = 0x20000003;
inline constexpr std::int32_t CommandTypeNull = 0x20000004;
inline constexpr std::int32_t InputDataSizeNull = 0x20000005;
inline constexpr std::int32_t InputDataNull = 0x20000006;
inline constexpr std::int32_t InputDataInvalid = 0x20000007;
inline constexpr std::int32_t ReturnDataSizeNull = 0x20000008;
inline constexpr std::int32_t ReturnDataSizeInvalid = 0x20000009;
inline constexpr std::int32_t PropertyNull = 0x2000000C;
inline constexpr std::int32_t PropertyInvalid = 0x2000000D;
inline constexpr std::int32_t ClassNull = 0x2000000E;
inline constexpr std::int32_t ClassInvalid = 0x2000000F;
inline constexpr std::int32_t FilterInvalid = 0x20000010;
inline constexpr std::int32_t NamespaceNull = 0x20000011;
inline constexpr std::int32_t NamespaceInvalid = 0x20000012;
inline constexpr std::int32_t FilterEventInvalid = 0x20000013;
inline constexpr std::int32_t SettingNameNull = 0x20000014;
inline constexpr std::int32_t SettingValueNull = 0x20000015;
inline constexpr std::int32_t FailedToParseJson = 0x20000016;
} // namespace WmiServiceStatus

namespace WmiServiceCommand {
inline constexpr std::uint32_t ExecuteBiosWmiCommand = 2;
inline constexpr std::uint32_t RegisterBiosWmiEventNotification = 4;
inline constexpr std::uint32_t UnregisterBiosWmiEventNotification = 8;
inline constexpr std::uint32_t GetWmiPropertyValue = 16;
inline constexpr std::uint32_t GetWmiPropertyMultiValues = 32;
inline constexpr std::uint32_t SetBiosSetting = 64;
inline constexpr std::uint32_t SetBiosSystemDefaults = 128;
inline constexpr std::uint32_t GetWmiClassObjectText = 256;
} // namespace WmiServiceCommand

// Without `events` the module has no event listening (commands 4 and 8).
void AddWmiServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<FirmwareState> firmware,
                         std::shared_ptr<BiosEventHub> events = nullptr);

} // namespace Simulators::Service
