// The raw BIOS event listening commands: a non-zero status comes back in the result.
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK {

namespace {

// Carries the numeric status with a fixed text. The typed start in the header uses the shared
// error helper instead, so the two report a failed open differently.
Exceptions::ZirClientException ConnectionFailure(std::int32_t status)
{
    return Exceptions::ZirClientException(status,
                                          std::string(Exceptions::ZirClientException::ClientConnectionErrorMessage));
}

} // namespace

Platform::Task<RpcClientResult> WMIHelper::RegisterBiosWmiEventNotificationAsync(RpcProgressCallback callback,
                                                                                 std::int32_t filterEvent)
{
    const SharedState& state = Shared();
    // The filter id is the whole input of the request; the stop below builds its text from the
    // same record type, so equal ids give matching requests.
    std::string json = JsonObjects::FilterBiosEventRequest(filterEvent).ToJson();
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        throw ConnectionFailure(status);
    }
    // The callback is moved into the call, so this coroutine keeps no copy of it while the command
    // is pending.
    co_return co_await state.client->ExecuteCommandAsync(
        std::string(WMIServiceName), static_cast<std::uint32_t>(Enums::WMIServiceCommands::RegisterBiosWmiEventNotification),
        std::move(json), std::move(callback));
}

Platform::Task<RpcClientResult> WMIHelper::UnregisterBiosWmiEventNotificationAsync(std::int32_t filterEvent)
{
    const SharedState& state = Shared();
    std::string json = JsonObjects::FilterBiosEventRequest(filterEvent).ToJson();
    // A stop also opens the connection first, so it can fail with a connection error before the
    // service sees it.
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        throw ConnectionFailure(status);
    }
    // No callback is passed, since a stop has no event texts to deliver.
    co_return co_await state.client->ExecuteCommandAsync(
        std::string(WMIServiceName),
        static_cast<std::uint32_t>(Enums::WMIServiceCommands::UnregisterBiosWmiEventNotification), std::move(json));
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK
