/*
 * Turns each trigger operation into one numbered command for the service. A public method picks a
 * request record and a command and passes both to Send, which builds the record, turns it into
 * JSON and awaits Run. Run adds the module name and the process-wide client, helper and logger
 * from Shared. The first template argument of Send is the type the caller's task yields.
 */
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerHelper.h"

#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceCommands.h"
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceErrors.h"
#include "Norvik.Zodado.Client/customtrigger/TriggerRequests.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/RpcClientUtil.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"

#include <memory>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK {

using Enums::CustomTriggerServiceCommands;

namespace {

constexpr std::string_view CustomTriggerServiceName = "CustomTriggerService";
constexpr std::string_view RpcClientEndPointName = "NorvikSysInfoRpcEndpoint";

// Run passes utilHelper by address, so this object must stay in place for as long as a task may
// still use it.
struct SharedState {
    Logging::IZirEventSource* logger;
    Utils::UtilHelper utilHelper;
    std::shared_ptr<RpcClient> client;
};

// Made once, on first use: the message table, the provider, the helper, then the shared client.
const SharedState& Shared()
{
    // The object is never deleted, so a task still running at process exit does not find it
    // destroyed. Initialization of the static runs once even when several threads arrive together;
    // if it throws, the next call tries again.
    static const SharedState* const state = [] {
        const Error::ErrorTable& table = Enums::CustomTriggerServiceErrors::ErrorMessages();
        Logging::IZirEventSource* logger = &Logging::SystemInformationEventSource::Log();
        return new SharedState{logger, Utils::UtilHelper(logger, &table),
                               RpcClient::GetClientForEndpoint(RpcClientEndPointName)};
    }();
    return *state;
}

template <class T>
::Platform::Task<T> Run(std::string json, CustomTriggerServiceCommands command)
{
    const SharedState& state = Shared();
    // The command enum is signed and the runner takes an unsigned number; the values in use, 2 to
    // 64, convert unchanged.
    return Utils::RpcClientUtil::RunCustomCapabilityCommandAsync<T>(state.client, &state.utilHelper, state.logger,
                                                                   std::string(CustomTriggerServiceName),
                                                                   std::move(json),
                                                                   static_cast<std::uint32_t>(command));
}

// The record's check fails the task, not the call.
template <class T, class Record, class... Args>
::Platform::Task<T> Send(CustomTriggerServiceCommands command, Args... args)
{
    // This line and the Shared call inside Run execute in the coroutine body, so whatever they
    // throw is stored in the returned task. The arguments are taken by value to live in the
    // coroutine frame, because the caller's own variables may be gone when the body continues.
    std::string json = Record(std::move(args)...).ToJson();
    co_return co_await Run<T>(std::move(json), command);
}

} // namespace

::Platform::Task<std::uint32_t> CustomTriggerHelper::RaiseCustomEventTriggerAsync(std::optional<std::string> triggerId)
{
    return Send<std::uint32_t, JsonObjects::CustomTriggerIdRequest>(
        CustomTriggerServiceCommands::RaiseCustomEventTrigger, std::move(triggerId));
}

::Platform::Task<std::int32_t> CustomTriggerHelper::StartBiosEventCustomTriggerAsync(
    std::optional<std::string> triggerId, std::uint32_t eventId)
{
    // An eventId of 0, ListenAllEvents, gets no special treatment here and is sent as the number
    // 0.
    return Send<std::int32_t, JsonObjects::StartBiosEventCustomTriggerRequest>(
        CustomTriggerServiceCommands::StartBiosEventCustomTrigger, std::move(triggerId), eventId);
}

::Platform::Task<std::int32_t> CustomTriggerHelper::StopBiosEventCustomTriggerAsync(
    std::optional<std::string> triggerId)
{
    // Uses its own record, which accepts an absent or empty id, so the command is sent even
    // without one.
    return Send<std::int32_t, JsonObjects::StopBiosEventCustomTriggerRequest>(
        CustomTriggerServiceCommands::StopBiosEventCustomTrigger, std::move(triggerId));
}

::Platform::Task<std::uint32_t> CustomTriggerHelper::QueryBiosEventDataAsync(std::optional<std::string> triggerId)
{
    return Send<std::uint32_t, JsonObjects::CustomTriggerIdRequest>(CustomTriggerServiceCommands::QueryBiosEventData,
                                                                   std::move(triggerId));
}

::Platform::Task<std::uint32_t> CustomTriggerHelper::QueryBiosEventIdAsync(std::optional<std::string> triggerId)
{
    return Send<std::uint32_t, JsonObjects::CustomTriggerIdRequest>(CustomTriggerServiceCommands::QueryBiosEventId,
                                                                   std::move(triggerId));
}

::Platform::Task<nlohmann::json> CustomTriggerHelper::GetTriggerIdInformationAsync(
    std::optional<std::string> triggerId)
{
    // With nlohmann::json as the result type the reply stays untyped. Id "abc" goes out as
    // {"triggerId":"abc"} under command 64.
    return Send<nlohmann::json, JsonObjects::CustomTriggerIdRequest>(
        CustomTriggerServiceCommands::GetTriggerIdInformation, std::move(triggerId));
}

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK
