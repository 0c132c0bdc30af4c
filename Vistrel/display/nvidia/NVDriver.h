// CNVDriver: the NVIDIA driver with both DDC/CI and colour, over one shared
// enumeration base.
#pragma once

#include "Vistrel/display/nvidia/NVDDCDriver.h"
#include "Vistrel/display/nvidia/NVNODDCDriver.h"

#include <memory>
#include <string_view>

class CNVDriver : public CNVNODDCDriver, public CNVDDCDriver {
public:
    CNVDriver() { driverName_ = "NV3 API"; }

protected:
    DWORD CapabilityMask() const override { return 0xE8C62B; }
};

// The NVIDIA driver for a factory key ("nvidia", "nvidia_ddcci",
// "nvidia_noddcci"); null for any other key.
std::unique_ptr<CDriver> CreateNvidiaDriver(std::string_view key);
