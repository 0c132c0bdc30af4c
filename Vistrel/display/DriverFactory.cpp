#include "Vistrel/display/DriverFactory.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/display/GDIDriver.h"
#include "Vistrel/display/PendingVendorDriver.h"
#include "Vistrel/display/amd/AMDDriver.h"
#include "Vistrel/display/nvidia/NVDriver.h"

#include <array>
#include <map>
#include <mutex>

namespace {

struct DriverRow {
    const char* name;
    const char* driverName;
    DWORD kind;
    DWORD type;
};

constexpr std::array<DriverRow, 15> kDrivers = {{
    {"intel", "INTEL API", kKindIntelCui, 6},
    {"intel_noddcci", "INTEL NODDC API", kKindIntelCui, 6},
    {"intel_ddcci", "INTEL DDC API", kKindIntelCui, 6},
    {"intelIGCL06", "INTELIGCL06 API", kKindIntelIgcl06, 12},
    {"intelIGCL06_noddcci", "INTELIGCL06 NODDC API", kKindIntelIgcl06, 12},
    {"intelIGCL06_ddcci", "INTELIGCL06 DDC API", kKindIntelIgcl06, 12},
    {"intelIGCL10", "INTELIGCL10 API", kKindIntelIgcl10, 13},
    {"intelIGCL10_noddcci", "INTELIGCL10 NODDC API", kKindIntelIgcl10, 13},
    {"intelIGCL10_ddcci", "INTELIGCL10 DDC API", kKindIntelIgcl10, 13},
    {"nvidia", "NV3 API", kKindNvidia, 10},
    {"nvidia_noddcci", "NV3 NODDC API", kKindNvidia, 10},
    {"nvidia_ddcci", "NV3 DDC API", kKindNvidia, 10},
    {"amd", "ATI3 API", kKindAmd, 11},
    {"amd_noddcci", "ATI3 NODDC API", kKindAmd, 11},
    {"amd_ddcci", "ATI3 DDC API", kKindAmd, 11},
}};

constexpr const char* kGdiKey = "";

std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Drivers live until the process ends; the test fixture empties the table.
std::map<std::string, std::unique_ptr<CDriver>>& Drivers()
{
    static std::map<std::string, std::unique_ptr<CDriver>> drivers;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(FactoryMutex());
        drivers.clear();
    }), true);
    (void)registered;
    return drivers;
}

} // namespace

CDriver* DriverForName(const std::string& name)
{
    std::lock_guard lock(FactoryMutex());
    auto& drivers = Drivers();
    const DriverRow* row = nullptr;
    for (const auto& candidate : kDrivers) {
        if (name == candidate.name) {
            row = &candidate;
            break;
        }
    }
    const std::string key = row ? row->name : kGdiKey;
    auto& slot = drivers[key];
    if (!slot) {
        if (auto nvidia = row ? CreateNvidiaDriver(row->name) : nullptr) {
            slot = std::move(nvidia);
        } else if (auto amd = row ? CreateAmdDriver(row->name) : nullptr) {
            slot = std::move(amd);
        } else if (row) {
            slot = std::make_unique<CPendingVendorDriver>(row->driverName, row->type, row->kind);
        } else {
            slot = std::make_unique<CGDIDriver>();
        }
    }
    return slot.get();
}

void InstallDriverForTest(const std::string& name, std::unique_ptr<CDriver> driver)
{
    std::lock_guard lock(FactoryMutex());
    Drivers()[name] = std::move(driver);
}
