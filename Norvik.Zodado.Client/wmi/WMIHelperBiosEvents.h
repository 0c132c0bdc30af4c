// BIOS event listening of WMIHelper (commands 4 and 8); included by WMIHelper.h.
//
// A start stays pending while the service listens, handing every event text to
// the callback (on the RPC client's thread, never in the caller's context), so
// callers run it on a worker of their own and do not wait for it. A stop with
// the same id ends it. Results: BiosWmiEventNotificationResult.
#pragma once

#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/RpcClientUtil.h"
#include "Norvik.Zodado.Client/wmi/FilterBiosEventRequest.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK {

template <class T>
Platform::Task<T> WMIHelper::StartBiosEventListeningAsync(RpcProgressCallback callback, std::int32_t filterEvent)
{
    constexpr std::string_view operation = "StartBiosEventListeningAsync";
    const SharedState& state = Shared();
    std::string json = JsonObjects::FilterBiosEventRequest(filterEvent).ToJson();
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        throw state.utilHelper.GenerateException(operation, std::nullopt, nullptr, status, Utils::EventLevel::Error);
    }
    const RpcClientResult reply = co_await state.client->ExecuteCommandAsync(
        std::string(WMIServiceName), static_cast<std::uint32_t>(Enums::WMIServiceCommands::RegisterBiosWmiEventNotification),
        std::move(json), std::move(callback));
    if (reply.Status != 0) {
        const std::optional<std::string> text = state.utilHelper.GetErrorText(reply.Status);
        throw state.utilHelper.GenerateException(operation,
                                                 text ? std::optional<std::string_view>(*text) : std::nullopt,
                                                 nullptr, reply.Status, Utils::EventLevel::Warning);
    }
    co_return Utils::JsonUtils::GetResultFromResponse<T>(state.logger, operation, reply);
}

template <class T>
Platform::Task<T> WMIHelper::StopBiosEventListeningAsync(std::int32_t filterEvent)
{
    const SharedState& state = Shared();
    std::string json = JsonObjects::FilterBiosEventRequest(filterEvent).ToJson();
    co_return co_await Utils::RpcClientUtil::RunCustomCapabilityCommandAsync<T>(
        state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
        static_cast<std::uint32_t>(Enums::WMIServiceCommands::UnregisterBiosWmiEventNotification));
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK
