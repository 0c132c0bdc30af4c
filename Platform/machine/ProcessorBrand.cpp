/*
 * Gives the current machine's CPU brand, cut to 48 bytes and then at the first zero byte within
 * them.
 */
#include "Platform/machine/ProcessorBrand.h"

#include "Platform/machine/CurrentMachine.h"

namespace Platform {

std::string GetProcessorBrandString()
{
    std::string brand = CurrentMachine()->cpuBrand;
    if (brand.size() > 48) {
        brand.resize(48);
    }
    if (const auto zero = brand.find('\0'); zero != std::string::npos) {
        brand.resize(zero);
    }
    return brand;
}

} // namespace Platform
