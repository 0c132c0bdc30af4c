// The request path of every typed client: open the shared connection, send one
// command on a worker thread, read one member of the reply. Every failure ends
// the task with a ZirClientException (see JsonUtils and UtilHelper).
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/RpcClientConstants.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Platform/async/Task.h"
#include "Platform/core/SecureWipe.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Norvik::Zodado::Client::Utils {

// Stateless request path shared by the typed clients. The `utilHelper` and `logger` pointers are
// not owned and are used again after the await, so the caller must keep both objects alive until
// the task ends. The client is held by a `shared_ptr` in the coroutine's own parameters and so
// outlives the suspension.
class RpcClientUtil {
public:
    // The open happens on the calling thread before the first suspension; the
    // request text is wiped once sent, since it may hold a secret.
    template <class T>
    static Platform::Task<T> RunCustomCapabilityCommandAsync(std::shared_ptr<RpcClient> client,
                                                             const UtilHelper* utilHelper,
                                                             Logging::IZirEventSource* logger, std::string serviceName,
                                                             std::string message, std::uint32_t command,
                                                             std::string resultJsonName)
    {
        // Placed before the argument checks so that the throws below, which leave before anything
        // is sent, wipe the request text too.
        Platform::ScopedSecureWipe wipe(message);
        constexpr std::string_view methodName = "RunCustomCapabilityCommandAsync";
        // The static generator is used because no helper has been checked yet. Its status argument
        // of 0 makes it keep the argument error's text and attach the `ArgumentNullError`, where a
        // non-zero status would turn into a result code.
        if (!client) {
            throw UtilHelper::GenerateExceptionStatic(methodName, ArgumentNullError::MessageFor("client"),
                                                      std::make_exception_ptr(ArgumentNullError("client")), 0,
                                                      EventLevel::Error);
        }
        // Must come before the open: the failure branches below call members through this pointer.
        if (!utilHelper) {
            throw UtilHelper::GenerateExceptionStatic(methodName, ArgumentNullError::MessageFor("utilHelper"),
                                                      std::make_exception_ptr(ArgumentNullError("utilHelper")), 0,
                                                      EventLevel::Error);
        }
        // Called for every command, since an open connection answers 0 at once and a closed one
        // gets opened here.
        const std::int32_t openStatus = client->OpenConnection();
        if (openStatus != 0) {
            // With no message given, the exception carries `openStatus` and the default connection
            // text, while the logged line has nothing after its dash.
            throw utilHelper->GenerateException(methodName, std::nullopt, nullptr, openStatus, EventLevel::Error);
        }
        // `message` is moved into the call and must not be read afterwards; `serviceName` is
        // passed as a copy. What follows runs once the worker thread has produced the reply.
        const RpcClientResult reply = co_await client->ExecuteCommandAsync(serviceName, command, std::move(message));
        if (reply.Status != 0) {
            // The text stays in a named local because the exception call takes only a view of it.
            // Status 0x60000002 has no text, for example, so `std::nullopt` is passed on and the
            // exception falls back to the default connection message. A refused command is logged
            // as a warning, a failed open as an error.
            const std::optional<std::string> text = utilHelper->GetErrorText(reply.Status);
            throw utilHelper->GenerateException(methodName, text ? std::optional<std::string_view>(*text) : std::nullopt,
                                                nullptr, reply.Status, EventLevel::Warning);
        }
        // Reached only with status 0, the one case in which the reply carries text.
        co_return JsonUtils::GetResultFromResponse<T>(logger, methodName, reply, resultJsonName);
    }

    // Reads the member "result" of the reply. This is an ordinary function, not a coroutine: it
    // moves its arguments into the other overload and returns that task, so the request text is
    // not copied on the way.
    template <class T>
    static Platform::Task<T> RunCustomCapabilityCommandAsync(std::shared_ptr<RpcClient> client,
                                                             const UtilHelper* utilHelper,
                                                             Logging::IZirEventSource* logger, std::string serviceName,
                                                             std::string message, std::uint32_t command)
    {
        return RunCustomCapabilityCommandAsync<T>(std::move(client), utilHelper, logger, std::move(serviceName),
                                                  std::move(message), command,
                                                  std::string(RpcClientConstants::ResultJsonName));
    }
};

} // namespace Norvik::Zodado::Client::Utils
