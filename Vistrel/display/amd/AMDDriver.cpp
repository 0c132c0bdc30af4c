/*
 * Maps a factory key to a newly made AMD driver by exact, case-sensitive comparison; the caller
 * owns the result.
 */
#include "Vistrel/display/amd/AMDDriver.h"

std::unique_ptr<CDriver> CreateAmdDriver(std::string_view key)
{
    if (key == "amd") {
        return std::make_unique<CAMDDriver>();
    }
    if (key == "amd_ddcci") {
        return std::make_unique<CAMDDDCDriver>();
    }
    if (key == "amd_noddcci") {
        return std::make_unique<CAMDNODDCDriver>();
    }
    return nullptr;
}
