// The schedule marks an empty cell ("--") thin.
#pragma once

#include "Norvik.AmporaClient/Helpers/ConverterErrors.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class FontWeightConverter {
public:
    // "Thin" for "--", "Normal" for anything else.
    std::string Convert(std::string_view text) const { return text == "--" ? "Thin" : "Normal"; }
    // One way only: raises E_NOTIMPL.
    [[noreturn]] void ConvertBack(std::string_view) const { ThrowNotImplemented(); }
};

} // namespace Norvik::AmporaClient::Helpers
