// One exchange with an analytics service through Sorvith's client of its
// endpoint. A failed call raises HResultError and ends the operation; a
// non-zero result is a failed exchange, returned with an empty reply.
#pragma once

#include "Platform/rpc/Sorvith.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Telmora {

struct ExchangeResult {
    std::int32_t Result = 0;
    std::string Reply; // the result message, UTF-8
};

// Route messages: the command form with a progress callback, none given.
ExchangeResult Exchange(Platform::Sorvith::IRpcClient& client, std::string_view provider, std::uint32_t command,
                        std::string_view message);
// The version probe: the command form without a callback.
ExchangeResult ProbeServiceVersion(Platform::Sorvith::IRpcClient& sysInfoClient);

} // namespace Telmora
