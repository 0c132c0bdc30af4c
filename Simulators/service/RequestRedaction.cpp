/*
 * Turns a request into the text that goes to a log. JSON is parsed, masked in place on the parsed
 * copy and dumped again, so the logged form can differ from the request in spacing; other text is
 * passed on as it is or withheld whole.
 */
#include "Simulators/service/RequestRedaction.h"

#include "Platform/core/Text.h"
#include "Platform/json/JsonParse.h"

#include <nlohmann/json.hpp>

namespace Simulators::Service {

namespace {

void Mask(nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The whole value is replaced without descending into it, so {"Password":{"a":1}}
            // becomes {"Password":"***"}.
            if (Platform::EqualsIgnoreCase(it.key(), "password"))
                it.value() = "***";
            else
                Mask(it.value());
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            Mask(element);
    }
}

} // namespace

std::string RedactSecrets(std::string_view request)
{
    // Masking recurses, so a request nested too deeply is no JSON here.
    auto parsed = Platform::ParseJsonOrDiscarded<nlohmann::ordered_json>(request);
    if (parsed.is_discarded()) {
        // Without a parse there is no telling where the password's value begins or ends, so the
        // word alone is enough to withhold the text.
        if (Platform::ToLowerAscii(request).find("password") != std::string::npos)
            return "<request withheld>";
        return std::string(request);
    }
    Mask(parsed);
    return parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Simulators::Service
