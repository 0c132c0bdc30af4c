/*
 * Wraps payloads and failure statuses into command replies, and reads JSON request objects for the
 * handlers that answer them. No state is kept, and a request or member that does not fit comes
 * back as an empty optional.
 */
#include "Simulators/service/ReplyEnvelope.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <cmath>
#include <limits>

namespace Simulators::Service {

CommandReply ResultReply(const Json& result)
{
    Json envelope = Json::object();
    envelope["result"] = result;
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default strict handler
    // would throw.
    return {0, envelope.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

CommandReply StatusReply(std::int32_t status)
{
    return {status, {}};
}

std::optional<Json> ParseRequestObject(const std::string& request)
{
    auto parsed = Platform::ParseJsonOrDiscarded<Json>(request);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<std::int32_t> IntegralMember(const Json& object, const char* key)
{
    const Json* member = Platform::JsonMember(object, key);
    if (!member)
        return std::nullopt;
    // The range is checked before the cast, because casting a double that does not fit is
    // undefined behaviour. So 5.0 gives 5, while 5.5 and 3000000000.0 give nothing.
    if (member->is_number_float()) {
        const auto v = Platform::JsonAs<double>(*member);
        if (!v || std::trunc(*v) != *v || *v < std::numeric_limits<std::int32_t>::min() ||
            *v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(*v);
    }
    return Platform::JsonAs<std::int32_t>(*member);
}

bool IsNullMember(const Json& object, const char* key)
{
    const Json* member = Platform::JsonMember(object, key);
    return !member || member->is_null();
}

} // namespace Simulators::Service
