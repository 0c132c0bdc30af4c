// Requests can carry the BIOS setup password: logs get a masked copy only.
#pragma once

#include <string>
#include <string_view>

namespace Simulators::Service {

// A JSON request with every member named "password" (any case, at any depth)
// masked as "***"; a non-JSON text (nesting deeper than Platform::MaxJsonNesting
// included) that mentions a password is withheld whole.
std::string RedactSecrets(std::string_view request);

} // namespace Simulators::Service
