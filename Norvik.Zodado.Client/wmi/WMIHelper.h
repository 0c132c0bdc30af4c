// The typed client of the service module "WMIService" on "NorvikSysInfoRpcEndpoint":
// BIOS WMI commands, WMI property reads, BIOS setting changes and the text of a
// WMI class object. Every asynchronous operation reports every failure, its
// argument checks included, through its task; nothing is cached.
//
//   auto reply = WMIHelper::ExecuteBiosWmiCommandAsync(1, 54, 0, std::nullopt, 128).get();
//   reply["returnCode"], reply["returnData"] (Base64)
//
// BIOS setup passwords handed to the setting operations are wiped from every
// copy this client makes, on every path, and never logged.
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/RpcClientResult.h"
#include "Norvik.Zodado.Client/rpc/RpcClientUtil.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Norvik.Zodado.Client/wmi/GetWmiPropertyValueRequest.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceCommands.h"
#include "Platform/async/Task.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::WMISDK {

// Setting name to value, sent in this order.
using SettingList = std::vector<std::pair<std::string, std::string>>;

class WMIHelper {
public:
    WMIHelper() = delete;

    // The reply object: "returnCode" (0 = carried out) and "returnData" (Base64 bytes).
    static Platform::Task<nlohmann::json> ExecuteBiosWmiCommandAsync(std::int32_t command, std::int32_t commandType,
                                                                     std::int32_t inputDataSize,
                                                                     std::optional<std::vector<std::uint8_t>> inputData,
                                                                     std::int32_t returnDataSize);
    // The same, blocking; failures are thrown.
    static nlohmann::json ExecuteBiosWmiCommand(std::int32_t command, std::int32_t commandType,
                                                std::int32_t inputDataSize,
                                                std::optional<std::vector<std::uint8_t>> inputData,
                                                std::int32_t returnDataSize);

    // The property's value converted to T (see Utils::ConvertJsonValue).
    template <class T>
    static Platform::Task<T> GetWmiPropertyValueAsync(std::optional<std::string> property,
                                                      std::optional<std::string> wmiClass,
                                                      std::optional<std::string> filter,
                                                      std::optional<std::string> wmiNamespace)
    {
        return RunPropertyRead<T>(Enums::WMIServiceCommands::GetWmiPropertyValue, std::move(property),
                                  std::move(wmiClass), std::move(filter), std::move(wmiNamespace));
    }

    // The list of values, as T (a JSON array for nlohmann::json).
    template <class T>
    static Platform::Task<T> GetWmiPropertyMultiValuesAsync(std::optional<std::string> property,
                                                            std::optional<std::string> wmiClass,
                                                            std::optional<std::string> filter,
                                                            std::optional<std::string> wmiNamespace)
    {
        return RunPropertyRead<T>(Enums::WMIServiceCommands::GetWmiPropertyMultiValues, std::move(property),
                                  std::move(wmiClass), std::move(filter), std::move(wmiNamespace));
    }

    // The firmware's status; 0 when it took the value.
    static Platform::Task<std::int32_t> SetBiosSettingAsync(std::optional<std::string> name,
                                                            std::optional<std::string> value,
                                                            std::optional<std::string> ac);
    // One command per entry, in order; one line "<name>, <value> : Return code = <n>"
    // per entry. The first failure ends the operation; later entries are not sent.
    static Platform::Task<std::vector<std::string>> SetBiosSettingAsync(SettingList settingList,
                                                                        std::optional<std::string> ac);
    static Platform::Task<std::int32_t> SetBiosSystemDefaultsAsync(std::optional<std::string> ac);

    // The raw result: a non-zero status is handed back, not thrown. Texts sent
    // while the command runs reach `callback`.
    static Platform::Task<RpcClientResult> GetWmiClassObjectTextAsync(RpcProgressCallback callback,
                                                                      std::optional<std::string> wmiClass,
                                                                      std::optional<std::string> filter,
                                                                      std::optional<std::string> wmiNamespace);

    // Closes the endpoint's connection for every client of it; the next command reopens it.
    static void CloseWMIConnection();

    // BIOS event listening (commands 4 and 8), defined in WMIHelperBiosEvents.h/.cpp.
    template <class T>
    static Platform::Task<T> StartBiosEventListeningAsync(RpcProgressCallback callback, std::int32_t filterEvent);
    template <class T>
    static Platform::Task<T> StopBiosEventListeningAsync(std::int32_t filterEvent);
    static Platform::Task<RpcClientResult> RegisterBiosWmiEventNotificationAsync(RpcProgressCallback callback,
                                                                                 std::int32_t filterEvent);
    static Platform::Task<RpcClientResult> UnregisterBiosWmiEventNotificationAsync(std::int32_t filterEvent);

private:
    static constexpr std::string_view WMIServiceName = "WMIService";
    static constexpr std::string_view RpcClientEndPointName = "NorvikSysInfoRpcEndpoint";
    static constexpr std::int32_t NotFilterBiosEvent = 0;

    struct SharedState {
        Logging::IZirEventSource* logger;
        Utils::UtilHelper utilHelper;
        std::shared_ptr<RpcClient> client;
    };
    // Made once, on first use, by whichever thread comes first.
    static const SharedState& Shared();

    static nlohmann::json RunCustomCapabilityCommand(const std::shared_ptr<RpcClient>& client,
                                                     const Utils::UtilHelper* utilHelper,
                                                     Logging::IZirEventSource* logger, std::string_view serviceName,
                                                     std::string_view message, std::uint32_t command,
                                                     std::string_view resultJsonName);

    template <class T>
    static Platform::Task<T> RunPropertyRead(Enums::WMIServiceCommands command, std::optional<std::string> property,
                                             std::optional<std::string> wmiClass, std::optional<std::string> filter,
                                             std::optional<std::string> wmiNamespace)
    {
        const SharedState& state = Shared();
        std::string json = JsonObjects::GetWmiPropertyValueRequest(std::move(property), std::move(wmiClass),
                                                                   std::move(filter), std::move(wmiNamespace))
                               .ToJson();
        co_return co_await Utils::RpcClientUtil::RunCustomCapabilityCommandAsync<T>(
            state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
            static_cast<std::uint32_t>(command));
    }
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK

#include "Norvik.Zodado.Client/wmi/WMIHelperBiosEvents.h"
