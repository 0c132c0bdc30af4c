// The one test of what may be handed to a browser: an absolute http or https
// address with a host, without blanks, control characters or backslashes.
#pragma once

#include <string_view>

namespace Platform {

bool IsWebAddress(std::string_view uri);

} // namespace Platform
