// Line tags of the client's diagnostics.
#pragma once

#include <string_view>

namespace Norvik::Zodado::Logging {

class Constants {
public:
    static constexpr std::string_view VsOutputInfo = "[INFO]";
    static constexpr std::string_view VsOutputWarn = "[WARN]";
    static constexpr std::string_view VsOutputError = "[ERROR]";
};

} // namespace Norvik::Zodado::Logging
