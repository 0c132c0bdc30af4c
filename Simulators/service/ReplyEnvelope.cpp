#include "Simulators/service/ReplyEnvelope.h"

#include "Platform/json/JsonParse.h"

#include <cmath>
#include <limits>

namespace Simulators::Service {

CommandReply ResultReply(const Json& result)
{
    Json envelope = Json::object();
    envelope["result"] = result;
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
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (it->is_number_integer() && !it->is_number_unsigned()) {
        auto v = it->get<std::int64_t>();
        if (v < kMin || v > kMax)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(kMax))
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (it->is_number_float()) {
        double v = it->get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v || v < kMin || v > kMax)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

bool IsNullMember(const Json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() || it->is_null();
}

} // namespace Simulators::Service
