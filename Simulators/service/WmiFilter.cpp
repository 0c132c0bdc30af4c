/*
 * Parses a one-condition filter in a single pass from left to right and tests it against an
 * object's properties. Parse yields a filter only when the whole text is used up.
 */
#include "Simulators/service/WmiFilter.h"

#include "Platform/json/JsonRead.h"

#include "Platform/core/Text.h"

namespace Simulators::Service {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::optional<WmiFilter> WmiFilter::Parse(std::string_view text)
{
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    std::size_t nameStart = i;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    if (i == nameStart)
        return std::nullopt;
    WmiFilter filter;
    filter.property = std::string(text.substr(nameStart, i - nameStart));
    skipBlanks();
    if (i >= text.size() || text[i] != '=')
        return std::nullopt;
    ++i;
    skipBlanks();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
        return std::nullopt;
    const char quote = text[i++];
    std::size_t valueStart = i;
    // The value runs to the next quote of the same kind, with no escapes: 'a"b' gives a"b. An
    // empty value is accepted.
    while (i < text.size() && text[i] != quote)
        ++i;
    if (i >= text.size())
        return std::nullopt;
    filter.value = std::string(text.substr(valueStart, i - valueStart));
    ++i;
    skipBlanks();
    // Anything after the closing quote refuses the text, so Name = "a" OR Id = "b" is not taken
    // for its first condition.
    if (i != text.size())
        return std::nullopt;
    return filter;
}

bool WmiFilter::Matches(const WmiObject& object) const
{
    // A lookup by key would be exact, so the properties are walked to ignore case.
    for (auto it = object.properties.begin(); it != object.properties.end(); ++it) {
        if (!Platform::EqualsIgnoreCase(it.key(), property))
            continue;
        const auto text = Platform::JsonAs<std::string>(it.value());
        return text && Platform::EqualsIgnoreCase(*text, value);
    }
    return false;
}

} // namespace Simulators::Service
