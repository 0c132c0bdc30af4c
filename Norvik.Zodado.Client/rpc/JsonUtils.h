// Reads one member of a service reply, a JSON object text, as the caller's type.
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/ClientErrors.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Norvik.Zodado.Client/rpc/RpcClientConstants.h"
#include "Norvik.Zodado.Client/rpc/RpcClientResult.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string_view>

namespace Norvik::Zodado::Client::Utils {

class JsonUtils {
public:
    // The member `resultJsonName` (exact case) of the reply object converted to T;
    // an absent member gives T's default. An empty reply fails with "result message
    // is empty", an unreadable one with "unable to deserialize result object" (the
    // cause as inner exception); both are logged at Warning as UtilHelper.<methodName>.
    template <class T>
    static T GetResultFromResponse(Logging::IZirEventSource* eventSource, std::string_view methodName,
                                   const RpcClientResult& result,
                                   std::string_view resultJsonName = RpcClientConstants::ResultJsonName)
    {
        const UtilHelper helper(eventSource, &Error::ClientErrors::Errors());
        std::exception_ptr pending;
        std::optional<T> value;
        try {
            if (!result.Message || result.Message->empty()) {
                pending = std::make_exception_ptr(helper.GenerateException(
                    methodName, Error::ClientErrors::ResultEmptyErrorMessage, nullptr, 0, EventLevel::Warning));
            } else {
                try {
                    const nlohmann::json reply = ParseReplyObject(*result.Message);
                    const auto member = reply.find(resultJsonName);
                    if (member == reply.end()) {
                        value.emplace();
                    } else {
                        value.emplace(ConvertJsonValue<T>(*member));
                    }
                } catch (...) {
                    pending = std::make_exception_ptr(helper.GenerateException(
                        methodName, Error::ClientErrors::ResultDeserializeErrorMessage, std::current_exception(), 0,
                        EventLevel::Warning));
                }
            }
        } catch (...) {
            pending = std::make_exception_ptr(
                helper.GenerateException(methodName, std::string_view(), std::current_exception(), 0,
                                         EventLevel::Warning));
        }
        if (pending) {
            std::rethrow_exception(pending);
        }
        return std::move(*value);
    }

    // The whole text as one JSON object (comments allowed, nesting no deeper than
    // Platform::MaxJsonNesting); throws otherwise.
    static nlohmann::json ParseReplyObject(std::string_view text);
};

} // namespace Norvik::Zodado::Client::Utils
