// The client's own codes and texts, and the texts of reading a reply's result.
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>
#include <string_view>

namespace Norvik::Zodado::Client::Error {

// The codes that RpcClient returns when the failure arose in the client and not in the service.
class ClientErrors {
public:
    static constexpr std::int32_t NorvikZirSuccess = 0;
    // The cast is needed because the value exceeds the signed range, so the code is negative. Its
    // top bits 1010 make ErrorParser::GetErrorOrigin answer Client.
    static constexpr std::int32_t NullParameter = static_cast<std::int32_t>(0xA0000001u);
    static constexpr std::int32_t ConnectionNotOpen = static_cast<std::int32_t>(0xA0000002u);
    static constexpr std::int32_t OutOfMemory = static_cast<std::int32_t>(0xA0000003u);
    static constexpr std::int32_t ExceptionMakingNativeCall = static_cast<std::int32_t>(0xA0000004u);

    // JsonUtils::GetResultFromResponse puts these two into the exceptions it throws.
    static constexpr std::string_view ResultEmptyErrorMessage = "result message is empty";
    static constexpr std::string_view ResultDeserializeErrorMessage = "unable to deserialize result object";

    static const ErrorTable& Errors();
};

} // namespace Norvik::Zodado::Client::Error
