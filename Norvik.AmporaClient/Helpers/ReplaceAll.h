// Every occurrence of a text replaced, left to right; a replacement that
// holds the text is not searched again.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

inline std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return text;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace Norvik::AmporaClient::Helpers
