// The WMI module's object filter: one condition  Property = "value"  (double or
// single quotes, blanks around '=' allowed). Nothing else is accepted, so no
// request text reaches a query language.
#pragma once

#include "Simulators/service/FirmwareState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Simulators::Service {

struct WmiFilter {
    std::string property;
    std::string value;

    // Nullopt for any text that is not exactly one such condition.
    static std::optional<WmiFilter> Parse(std::string_view text);
    // Property names and values compare without regard to case, as WMI does.
    bool Matches(const WmiObject& object) const;
};

} // namespace Simulators::Service
