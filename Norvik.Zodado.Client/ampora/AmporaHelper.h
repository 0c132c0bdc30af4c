// The typed client of the service module "AmporaService" on
// "NorvikSysInfoRpcEndpoint": the OLED power saver (commands 4 to 7) and the
// OPST and ELP commands. It logs through "Norvik-Zodado-ApplicationHelper".
//
// The text commands complete with the reply's "result" as text ("0" when it
// is missing or empty; a boolean reads "True" or "False"). SetElp completes
// with whether that text is "true" in any letter case.
//
// Failures, all through the task:
//   - the connection cannot be opened (status s): a ZirClientException whose
//     HResult is s and whose message is "failed to connect with result: " and
//     s in signed decimal. The text commands log nothing here (the service
//     client logs the open); SetElp also logs a Warn line. Callers therefore
//     see an unreachable service as a failure, never as a result text.
//   - the service answers status s: a ZirClientException (HResult s, the
//     module's text of s), logged as a Warn line "UtilHelper.<operation> - <text>".
//   - the reply is not a JSON object: the JSON reader's error, not logged.
#pragma once

#include "Norvik.Zodado.Client/ampora/AmporaCommands.h"
#include "Platform/async/Task.h"

#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK {

class AmporaHelper {
public:
    // Instances exist only to carry Dispose.
    AmporaHelper() = default;

    static ::Platform::Task<std::string> GetOpst();
    static ::Platform::Task<std::string> EnableOpst();
    static ::Platform::Task<std::string> DisableOpst();
    static ::Platform::Task<std::string> GetIfSystemSupportsOled();
    static ::Platform::Task<std::string> EnableEd();
    static ::Platform::Task<std::string> DisableEd();
    static ::Platform::Task<std::string> GetOledFromRegistry();
    static ::Platform::Task<std::string> GetIfSystemSupportsOpst();
    static ::Platform::Task<bool> SetElp(bool onOff);

    // Closes the shared connection for every client of the endpoint; the next command reopens it.
    static void CloseRPCConnection();
    void Dispose() { CloseRPCConnection(); }

    // The start of the failure message of an unreachable service.
    static constexpr std::string_view ConnectFailureText = "failed to connect with result: ";

private:
    static constexpr std::string_view AmporaServiceName = "AmporaService";
    static constexpr std::string_view RpcClientEndPointName = "NorvikSysInfoRpcEndpoint";

    static ::Platform::Task<std::string> RunTextCommand(std::string_view operation, Enums::AmporaCommands command);
};

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK
