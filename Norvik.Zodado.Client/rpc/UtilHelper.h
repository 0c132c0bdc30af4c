// Per typed client: words statuses with the module's code table, makes the
// client's exceptions and logs them as "UtilHelper.<operation> - <message>".
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/ErrorTable.h"
#include "Norvik.Zodado.Client/rpc/RpcErrorHelper.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"
#include "Platform/tracing/EventLevel.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Zodado::Client::Utils {

using EventLevel = Platform::Tracing::EventLevel;

class UtilHelper {
public:
    // Throws ZirClientException when either is absent.
    UtilHelper(Logging::IZirEventSource* inEventSource, const Error::ErrorTable* errorMessages);

    // The status's message with {0}, {1}... filled from `variables`; absent where the table holds none.
    std::optional<std::string> GetErrorText(std::int32_t status, const std::vector<std::string>& variables = {}) const;

    // Makes (does not throw) the exception and logs `message` at `eventLevel`.
    Exceptions::ZirClientException GenerateException(std::string_view callerName,
                                                     std::optional<std::string_view> message, std::exception_ptr e,
                                                     std::int32_t hResult, EventLevel eventLevel) const;
    // The same, logging nothing. A non-zero hResult becomes the result code and
    // an absent or empty message "Unable to connect to Server".
    static Exceptions::ZirClientException GenerateExceptionStatic(std::string_view callerName,
                                                                  std::optional<std::string_view> message,
                                                                  std::exception_ptr e, std::int32_t hResult,
                                                                  EventLevel eventLevel);

    // "<className>.<callerName> - <message>" at Error, Warning or Informational; other levels write nothing.
    void LogMessage(std::string_view className, std::string_view callerName, std::string_view message,
                    EventLevel eventLevel) const;

private:
    Error::RpcErrorHelper errorHelper;
    Logging::IZirEventSource* eventSource;
};

} // namespace Norvik::Zodado::Client::Utils
