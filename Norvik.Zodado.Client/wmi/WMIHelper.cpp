/*
 * Sends WMI and BIOS commands to one RPC service. The command methods follow one path: take the
 * shared logger, error helper and client, build a request record, turn it into JSON and hand that
 * over with a command number. Most go through the common asynchronous runner, which gives a typed
 * result, while the blocking call has its own runner here and the class object read returns the
 * raw result. The operations that carry a password add scoped wipes around their copies and end
 * the request record before they suspend.
 */
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/wmi/ExecuteBiosWmiCommandRequest.h"
#include "Norvik.Zodado.Client/wmi/GetWmiClassObjectTextRequest.h"
#include "Norvik.Zodado.Client/wmi/SetBiosSettingRequest.h"
#include "Norvik.Zodado.Client/wmi/SetBiosSystemDefaultsRequest.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"
#include "Platform/core/SecureWipe.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK {

using Enums::WMIServiceCommands;
using Exceptions::ZirClientException;
using Utils::EventLevel;
using Utils::RpcClientUtil;

namespace {

constexpr std::uint32_t CommandNumber(WMIServiceCommands command)
{
    // The enumerators are positive, so the change to unsigned keeps their value: SetBiosSetting
    // stays 64.
    return static_cast<std::uint32_t>(command);
}

} // namespace

const WMIHelper::SharedState& WMIHelper::Shared()
{
    // The language runs this initialiser once even when threads race, and runs it again on the
    // next call if it throws. The state is held by a plain pointer and never deleted, so code that
    // runs during program exit can still use it.
    static const SharedState* const state = [] {
        const Error::ErrorTable& table = Enums::WMIServiceErrors::ErrorMessages();
        Logging::IZirEventSource* logger = &Logging::SystemInformationEventSource::Log();
        return new SharedState{logger, Utils::UtilHelper(logger, &table),
                               RpcClient::GetClientForEndpoint(RpcClientEndPointName)};
    }();
    return *state;
}

Platform::Task<nlohmann::json> WMIHelper::ExecuteBiosWmiCommandAsync(std::int32_t command, std::int32_t commandType,
                                                                     std::int32_t inputDataSize,
                                                                     std::optional<std::vector<std::uint8_t>> inputData,
                                                                     std::int32_t returnDataSize)
{
    const SharedState& state = Shared();
    // The record is a temporary that ends with this statement; only its JSON text lives on into
    // the await.
    std::string json =
        JsonObjects::ExecuteBiosWmiCommandRequest(command, commandType, inputDataSize, std::move(inputData),
                                                  returnDataSize)
            .ToJson();
    co_return co_await RpcClientUtil::RunCustomCapabilityCommandAsync<nlohmann::json>(
        state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
        CommandNumber(WMIServiceCommands::ExecuteBiosWmiCommand));
}

nlohmann::json WMIHelper::ExecuteBiosWmiCommand(std::int32_t command, std::int32_t commandType,
                                                std::int32_t inputDataSize,
                                                std::optional<std::vector<std::uint8_t>> inputData,
                                                std::int32_t returnDataSize)
{
    const SharedState& state = Shared();
    // The text stays in this local because the blocking runner takes a view of it, which must
    // remain valid until the command returns.
    const std::string json =
        JsonObjects::ExecuteBiosWmiCommandRequest(command, commandType, inputDataSize, std::move(inputData),
                                                  returnDataSize)
            .ToJson();
    return RunCustomCapabilityCommand(state.client, &state.utilHelper, state.logger, WMIServiceName, json,
                                      CommandNumber(WMIServiceCommands::ExecuteBiosWmiCommand),
                                      RpcClientConstants::ResultJsonName);
}

// Blocking counterpart of the asynchronous runner: opens the connection, runs the command, then
// reads the member named by resultJsonName out of the reply. Each failing step ends in an
// exception, so a return means the status was 0.
nlohmann::json WMIHelper::RunCustomCapabilityCommand(const std::shared_ptr<RpcClient>& client,
                                                     const Utils::UtilHelper* utilHelper,
                                                     Logging::IZirEventSource* logger, std::string_view serviceName,
                                                     std::string_view message, std::uint32_t command,
                                                     std::string_view resultJsonName)
{
    constexpr std::string_view methodName = "RunCustomCapabilityCommand";
    // The null argument error is nested inside a ZirClientException, so callers need to catch one
    // type and can still reach the cause.
    if (!client) {
        throw ZirClientException(Utils::ArgumentNullError::MessageFor("client"),
                                 std::make_exception_ptr(Utils::ArgumentNullError("client")));
    }
    if (!utilHelper) {
        throw ZirClientException(Utils::ArgumentNullError::MessageFor("utilHelper"),
                                 std::make_exception_ptr(Utils::ArgumentNullError("utilHelper")));
    }
    std::int32_t status = client->OpenConnection();
    // A failed open is reported at Error level and without a looked-up text, whereas a non-zero
    // command status below is a Warning with the service's text when there is one.
    if (status != 0) {
        throw utilHelper->GenerateException(methodName, std::nullopt, nullptr, status, EventLevel::Error);
    }
    RpcClientResult result;
    status = client->ExecuteCommand(serviceName, command, message, result.Message);
    if (status != 0) {
        // The optional string needs a name of its own: the view passed below points into it and
        // would dangle if it were a temporary.
        const std::optional<std::string> text = utilHelper->GetErrorText(status);
        throw utilHelper->GenerateException(methodName, text ? std::optional<std::string_view>(*text) : std::nullopt,
                                            nullptr, status, EventLevel::Warning);
    }
    return Utils::JsonUtils::GetResultFromResponse<nlohmann::json>(logger, methodName, result, resultJsonName);
}

Platform::Task<std::int32_t> WMIHelper::SetBiosSettingAsync(std::optional<std::string> name,
                                                            std::optional<std::string> value,
                                                            std::optional<std::string> ac)
{
    // The parameter is this coroutine's own copy, so the wipe covers that copy and not the
    // caller's string.
    Platform::ScopedSecureWipe wipeAc(ac);
    std::string json;
    // Declared after json so that it is destroyed before it; in the other order the wipe would
    // touch a string that no longer exists. It also covers a throw between here and the send.
    Platform::ScopedSecureWipe wipeJson(json);
    const SharedState& state = Shared();
    {
        // The inner block ends the record, and so wipes its password copy, before the coroutine
        // suspends. Without it that copy would stay in memory for the whole wait.
        const JsonObjects::SetBiosSettingRequest request(name, value, ac);
        // Assigning from the returned temporary takes over its buffer, so no second copy of the
        // text is made.
        json = request.ToJson();
    }
    co_return co_await RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
        state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
        CommandNumber(WMIServiceCommands::SetBiosSetting));
}

Platform::Task<std::vector<std::string>> WMIHelper::SetBiosSettingAsync(SettingList settingList,
                                                                        std::optional<std::string> ac)
{
    // The password is needed for every entry, so its wipe is tied to the whole coroutine, while
    // each entry's JSON is wiped at the end of its own round.
    Platform::ScopedSecureWipe wipeAc(ac);
    const SharedState& state = Shared();
    std::vector<std::string> results;
    // The references point into the by-value settingList, which lives in the coroutine frame and
    // so stays valid across the await.
    for (const auto& [name, value] : settingList) {
        std::string json;
        Platform::ScopedSecureWipe wipeJson(json);
        {
            const JsonObjects::SetBiosSettingRequest request(name, value, ac);
            json = request.ToJson();
        }
        // An exception here also discards the lines gathered so far, although the earlier entries
        // have already been sent. A non-zero number that comes back as a result does not stop the
        // loop; it is only recorded.
        const std::int32_t status = co_await RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
            state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
            CommandNumber(WMIServiceCommands::SetBiosSetting));
        // For the entry "Boot" with "Fast" and a result of 0 this gives "Boot, Fast : Return code
        // = 0". The password is not part of the line.
        results.push_back(name + ", " + value + " : Return code = " + std::to_string(status));
    }
    co_return results;
}

Platform::Task<std::int32_t> WMIHelper::SetBiosSystemDefaultsAsync(std::optional<std::string> ac)
{
    Platform::ScopedSecureWipe wipeAc(ac);
    std::string json;
    Platform::ScopedSecureWipe wipeJson(json);
    const SharedState& state = Shared();
    {
        // Same order as for a setting change: the record and its password copy are gone before the
        // await.
        const JsonObjects::SetBiosSystemDefaultsRequest request(ac);
        json = request.ToJson();
    }
    co_return co_await RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
        state.client, &state.utilHelper, state.logger, std::string(WMIServiceName), std::move(json),
        CommandNumber(WMIServiceCommands::SetBiosSystemDefaults));
}

Platform::Task<RpcClientResult> WMIHelper::GetWmiClassObjectTextAsync(RpcProgressCallback callback,
                                                                      std::optional<std::string> wmiClass,
                                                                      std::optional<std::string> filter,
                                                                      std::optional<std::string> wmiNamespace)
{
    const SharedState& state = Shared();
    // Built before the connection is opened, so a failure to build the request leaves the
    // connection untouched.
    std::string json =
        JsonObjects::GetWmiClassObjectTextRequest(std::move(wmiClass), std::move(filter), std::move(wmiNamespace))
            .ToJson();
    // This method calls the client directly, so it has to open the connection itself. Only a
    // failed open is turned into an exception here; the command's own status travels inside the
    // result.
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        throw ZirClientException(status, std::string(ZirClientException::ClientConnectionErrorMessage));
    }
    co_return co_await state.client->ExecuteCommandAsync(std::string(WMIServiceName),
                                                         CommandNumber(WMIServiceCommands::GetWmiClassObjectText),
                                                         std::move(json), std::move(callback));
}

// Calling this before any command still builds the shared state, client included. The close status
// is dropped on purpose, so a caller cannot learn of a failure from it.
void WMIHelper::CloseWMIConnection()
{
    (void)Shared().client->CloseConnection();
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK
