// Every reader of JSON from outside parses through here. Copying, printing and
// walking a value recurse once per level of nesting, so a text nested deeper
// than MaxJsonNesting is refused before any of it is built, as a bad text is.
#pragma once

#include <nlohmann/json.hpp>

#include <utility>

namespace Platform {

// Far more than any real document nests; far less than a thread's stack takes.
inline constexpr int MaxJsonNesting = 256;

enum class JsonComments { Refused, Ignored };

namespace JsonDetail {

struct TooDeep {};

// nlohmann's callback sees each array and object as it opens, with the number
// of arrays and objects already open around it.
template <class BasicJson>
typename BasicJson::parser_callback_t NestingGuard(int maxNesting)
{
    return [maxNesting](int depth, typename BasicJson::parse_event_t event, BasicJson&) {
        if ((event == BasicJson::parse_event_t::object_start || event == BasicJson::parse_event_t::array_start) &&
            depth >= maxNesting)
            throw TooDeep{};
        return true;
    };
}

template <class BasicJson, class Input>
BasicJson Parse(Input&& input, bool allowExceptions, JsonComments comments, int maxNesting)
{
    try {
        return BasicJson::parse(std::forward<Input>(input), NestingGuard<BasicJson>(maxNesting), allowExceptions,
                                comments == JsonComments::Ignored);
    } catch (const TooDeep&) {
        if (allowExceptions)
            throw BasicJson::parse_error::create(
                101, 0, "arrays and objects nested deeper than " + std::to_string(maxNesting) + " levels",
                nullptr);
        return BasicJson(BasicJson::value_t::discarded);
    }
}

} // namespace JsonDetail

// As BasicJson::parse(input, nullptr, false): a discarded value for a text
// that is not JSON or nests arrays and objects deeper than `maxNesting`.
// A format whose own rules nest deeper (a registry hive) names its limit.
template <class BasicJson = nlohmann::json, class Input>
BasicJson ParseJsonOrDiscarded(Input&& input, JsonComments comments = JsonComments::Refused,
                               int maxNesting = MaxJsonNesting)
{
    return JsonDetail::Parse<BasicJson>(std::forward<Input>(input), false, comments, maxNesting);
}

// As BasicJson::parse(input): throws BasicJson::parse_error for a text that
// is not JSON or nests arrays and objects deeper than MaxJsonNesting.
template <class BasicJson = nlohmann::json, class Input>
BasicJson ParseJsonOrThrow(Input&& input, JsonComments comments = JsonComments::Refused)
{
    return JsonDetail::Parse<BasicJson>(std::forward<Input>(input), true, comments, MaxJsonNesting);
}

} // namespace Platform
