// Turns a status into the message for logs and exceptions, with the code
// table of one service module (or none).
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::Error {

class RpcErrorHelper {
public:
    static constexpr std::string_view Success = "Success";
    static constexpr std::string_view SystemError = "System Error: Refer to MSDN";
    static constexpr std::string_view UnknownApplicationError = "Unknown application error code";

    RpcErrorHelper() = default;
    explicit RpcErrorHelper(ErrorTable serviceErrors);

    // No text where the table entry holds none (0x60000002). Client codes are
    // not looked up here: the client logs its own texts.
    std::optional<std::string> GetMessageForStatus(std::int32_t status) const;

private:
    std::optional<ErrorTable> serviceErrors;
};

} // namespace Norvik::Zodado::Client::Error
