// The processor brand string, as the three extended processor-information
// leaves give it: the machine's CPU brand, at most 48 bytes.
#pragma once

#include <string>

namespace Platform {

std::string GetProcessorBrandString();

} // namespace Platform
