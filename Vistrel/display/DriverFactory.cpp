#include "Vistrel/display/DriverFactory.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/display/GDIDriver.h"
#include "Vistrel/display/amd/AMDDriver.h"
#include "Vistrel/display/intel_cui/IntelDriver.h"
#include "Vistrel/display/intel_igcl/IntelControlDriver.h"
#include "Vistrel/display/nvidia/NVDriver.h"

#include <map>
#include <mutex>

namespace {

constexpr const char* kGdiKey = "";

std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Drivers live until the process ends and are never destroyed at its exit:
// their destructors reach process-wide tables (the COM interface table) that
// may be gone by then. The test fixture empties the table.
std::map<std::string, std::unique_ptr<CDriver>>& Drivers()
{
    static auto& drivers = *new std::map<std::string, std::unique_ptr<CDriver>>;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(FactoryMutex());
        drivers.clear();
    }), true);
    (void)registered;
    return drivers;
}

// The control-library drivers by factory key; none for another key.
std::unique_ptr<CDriver> MakeIgclDriver(const std::string& key)
{
    if (key == "intelIGCL10") return std::make_unique<CIntelControl10Driver>();
    if (key == "intelIGCL10_ddcci") return std::make_unique<CIntelControl10DDCDriver>();
    if (key == "intelIGCL10_noddcci") return std::make_unique<CIntelControl10NODDCDriver>();
    if (key == "intelIGCL06") return std::make_unique<CIntelControl06Driver>();
    if (key == "intelIGCL06_ddcci") return std::make_unique<CIntelControl06DDCDriver>();
    if (key == "intelIGCL06_noddcci") return std::make_unique<CIntelControl06NODDCDriver>();
    return nullptr;
}

// The common-user-interface drivers by factory key; none for another key.
std::unique_ptr<CDriver> MakeCuiDriver(const std::string& key)
{
    if (key == "intel") return std::make_unique<CIntelDriver>();
    if (key == "intel_ddcci") return std::make_unique<CIntelDDCDriver>();
    if (key == "intel_noddcci") return std::make_unique<CIntelNODDCDriver>();
    return nullptr;
}

} // namespace

CDriver* DriverForName(const std::string& name)
{
    std::lock_guard lock(FactoryMutex());
    auto& drivers = Drivers();
    if (const auto made = drivers.find(name); made != drivers.end() && made->second) {
        return made->second.get();
    }
    std::unique_ptr<CDriver> vendor = MakeIgclDriver(name);
    if (!vendor) vendor = MakeCuiDriver(name);
    if (!vendor) vendor = CreateNvidiaDriver(name);
    if (!vendor) vendor = CreateAmdDriver(name);
    // Every other name is the GDI driver, one for all of them.
    auto& slot = drivers[vendor ? name : kGdiKey];
    if (!slot) {
        slot = vendor ? std::move(vendor) : std::make_unique<CGDIDriver>();
    }
    return slot.get();
}

void InstallDriverForTest(const std::string& name, std::unique_ptr<CDriver> driver)
{
    std::lock_guard lock(FactoryMutex());
    Drivers()[name] = std::move(driver);
}
