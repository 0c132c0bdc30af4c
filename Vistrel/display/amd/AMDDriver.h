// CAMDDriver: the AMD driver with both DDC/CI and colour, over one shared
// enumeration base.
#pragma once

#include "Vistrel/display/amd/AMDDDCDriver.h"
#include "Vistrel/display/amd/AMDNODDCDriver.h"

#include <memory>
#include <string_view>

class CAMDDriver : public CAMDNODDCDriver, public CAMDDDCDriver {
public:
    CAMDDriver() { driverName_ = "ATI3 API"; }

protected:
    DWORD CapabilityMask(DWORD given) const override { return given | 0xFF9C62B; }
};

// The AMD driver for a factory key ("amd", "amd_ddcci", "amd_noddcci");
// null for any other key.
std::unique_ptr<CDriver> CreateAmdDriver(std::string_view key);
