// Escaping of text for use between double quotes in the hand-written event JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics {

class JsonHelper {
public:
    static std::string Escape(std::optional<std::string_view> text);
};

} // namespace Norvik::Analytics
