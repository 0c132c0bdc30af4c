/*
 * Sends the module's commands over one shared RPC client and turns the replies into plain values.
 * A command fetches the shared state, opens the connection, awaits the reply and reads its
 * "result" member. A nonzero status at either step ends in an exception. Eight commands differ
 * just in name and number and share RunTextCommand; SetElp has its own path, because it sends a
 * value and returns a bool. The connection is left open between commands until CloseRPCConnection
 * is called.
 */
#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"

#include "Norvik.Zodado.Client/ampora/AmporaErrors.h"
#include "Norvik.Zodado.Client/ampora/RequestBoolValue.h"
#include "Norvik.Zodado.Client/logging/ApplicationHelperEventSource.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Platform/core/Text.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK {

using Exceptions::ZirClientException;
using Utils::EventLevel;

namespace {

// What the commands have in common. The logger is a plain pointer to the object behind Log() and
// is not owned here.
struct SharedState {
    std::shared_ptr<RpcClient> client;
    Logging::IZirEventSource* logger;
    Utils::UtilHelper utilHelper;
};

// The first call decides the endpoint; a later call gets the same state whatever it passes. That
// works because the callers here use the same name. The state is allocated and not freed, so it
// stays usable while other static objects are being destroyed at exit.
const SharedState& Shared(std::string_view endpoint)
{
    static const SharedState* const state = [endpoint] {
        auto client = RpcClient::GetClientForEndpoint(endpoint);
        Logging::IZirEventSource* logger = &Logging::ApplicationHelperEventSource::Log();
        return new SharedState{std::move(client), logger,
                               Utils::UtilHelper(logger, &Enums::AmporaErrors::ErrorMessages())};
    }();
    return *state;
}

std::string ConnectFailureMessage(std::int32_t status)
{
    return std::string(AmporaHelper::ConnectFailureText) + std::to_string(status);
}

// The service's status as the module words it, logged as a warning.
ZirClientException ServiceFailure(const SharedState& state, std::string_view operation, std::int32_t status)
{
    // Kept in a named variable because the view passed on below points into it. A status without a
    // known text is passed on as no text.
    const std::optional<std::string> text = state.utilHelper.GetErrorText(status);
    return state.utilHelper.GenerateException(operation, text ? std::optional<std::string_view>(*text) : std::nullopt,
                                              nullptr, status, EventLevel::Warning);
}

// The reply's "result" as text; no text when it is missing or null.
std::optional<std::string> ResultText(const RpcClientResult& reply)
{
    // A reply without a message is parsed as empty text.
    const nlohmann::json object = Utils::JsonUtils::ParseReplyObject(reply.Message.value_or(std::string()));
    const auto result = object.find("result");
    if (result == object.end()) {
        return std::nullopt;
    }
    return Utils::ConvertJsonValue<std::optional<std::string>>(*result);
}

::Platform::Task<RpcClientResult> Execute(const SharedState& state, std::string_view module,
                                          Enums::AmporaCommands command, std::string request)
{
    return state.client->ExecuteCommandAsync(std::string(module), static_cast<std::uint32_t>(command),
                                             std::move(request));
}

} // namespace

::Platform::Task<std::string> AmporaHelper::RunTextCommand(std::string_view operation, Enums::AmporaCommands command)
{
    // The operation name is a view that is read again after the co_await, so callers must pass
    // text that outlives the task. The wrappers below pass string literals.
    const SharedState& state = Shared(RpcClientEndPointName);
    const std::string request = nlohmann::json("{}").dump(); // the JSON string "{}", quotes included
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        // Thrown directly, without going through utilHelper as the same failure in SetElp does.
        throw ZirClientException(status, ConnectFailureMessage(status));
    }
    const RpcClientResult reply = co_await Execute(state, AmporaServiceName, command, request);
    if (reply.Status != 0) {
        throw ServiceFailure(state, operation, reply.Status);
    }
    const std::optional<std::string> text = ResultText(reply);
    // A missing, null or empty result becomes "0", so callers get a non-empty text whenever the
    // command succeeds.
    co_return text && !text->empty() ? *text : std::string("0");
}

::Platform::Task<std::string> AmporaHelper::GetOpst()
{
    // The name is used when a failure is reported; the enum value picks the command the service
    // runs. The two must be kept matching in this and the following wrappers.
    return RunTextCommand("GetOpst", Enums::AmporaCommands::GET_OPST);
}

::Platform::Task<std::string> AmporaHelper::EnableOpst()
{
    return RunTextCommand("EnableOpst", Enums::AmporaCommands::ENABLE_OPST);
}

::Platform::Task<std::string> AmporaHelper::DisableOpst()
{
    return RunTextCommand("DisableOpst", Enums::AmporaCommands::DISABLE_OPST);
}

::Platform::Task<std::string> AmporaHelper::GetIfSystemSupportsOled()
{
    return RunTextCommand("GetIfSystemSupportsOled", Enums::AmporaCommands::GET_IF_SYSTEM_SUPPORTS_OLED);
}

::Platform::Task<std::string> AmporaHelper::EnableEd()
{
    return RunTextCommand("EnableEd", Enums::AmporaCommands::ENABLE_ED);
}

::Platform::Task<std::string> AmporaHelper::DisableEd()
{
    return RunTextCommand("DisableEd", Enums::AmporaCommands::DISABLE_ED);
}

::Platform::Task<std::string> AmporaHelper::GetOledFromRegistry()
{
    return RunTextCommand("GetOledFromRegistry", Enums::AmporaCommands::GET_OLED_FROM_REGISTRY);
}

::Platform::Task<std::string> AmporaHelper::GetIfSystemSupportsOpst()
{
    return RunTextCommand("GetIfSystemSupportsOpst", Enums::AmporaCommands::GET_IF_SYSTEM_SUPPORTS_OPST);
}

::Platform::Task<bool> AmporaHelper::SetElp(bool onOff)
{
    constexpr std::string_view operation = "SetElp";
    const SharedState& state = Shared(RpcClientEndPointName);
    // Unlike the text commands, which send a fixed text, this one carries the wanted state in its
    // request.
    const std::string request = JsonObjects::RequestBoolValue(onOff).ToJson();
    const std::int32_t status = state.client->OpenConnection();
    if (status != 0) {
        // The message is the fixed connect text with the status number appended, reported as a
        // warning.
        throw state.utilHelper.GenerateException(operation, ConnectFailureMessage(status), nullptr, status,
                                                 EventLevel::Warning);
    }
    const RpcClientResult reply = co_await Execute(state, AmporaServiceName, Enums::AmporaCommands::SET_ELP, request);
    if (reply.Status != 0) {
        throw ServiceFailure(state, operation, reply.Status);
    }
    const std::optional<std::string> text = ResultText(reply);
    // The service answers in text: "True" and "TRUE" count as true, while "1", an empty text or no
    // result give false without an exception.
    co_return text && ::Platform::ToLowerAscii(*text) == "true";
}

// Closes the connection that the commands share, not one belonging to a single caller. If no
// command has run yet, this creates the shared state first. The outcome of closing is ignored.
void AmporaHelper::CloseRPCConnection()
{
    (void)Shared(RpcClientEndPointName).client->CloseConnection();
}

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK
