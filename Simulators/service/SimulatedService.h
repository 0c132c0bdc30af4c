// Norvik's system service as the simulator runs it: the core with every endpoint
// of the service (all but "NorvikSysInfoRpcEndpoint" without modules yet), the
// modules "WMIService", "SMBiosService", "AmporaService", "CustomTriggerService",
// "AnalyticsService" and "SystemPropertiesService" on "NorvikSysInfoRpcEndpoint",
// "Selvo" on "NorvikAnalyticsRpcEndpoint", and the firmware, BIOS events, SMBIOS
// table, OLED state, custom triggers and analytics peer behind them.
#pragma once

#include "Simulators/service/AmporaServiceModule.h"
#include "Simulators/service/AnalyticsPeer.h"
#include "Simulators/service/BiosEventHub.h"
#include "Simulators/service/CustomTriggerServiceModule.h"
#include "Simulators/service/FirmwareState.h"
#include "Simulators/service/ServiceCore.h"
#include "Simulators/service/SmbiosTable.h"

#include <memory>

namespace Simulators::Service {

class SimulatedService {
public:
    SimulatedService(FirmwareState firmware = FirmwareState::Default(), SmbiosTable smbios = SmbiosTable::Default());
    // Ends every pending event listening.
    ~SimulatedService();
    SimulatedService(const SimulatedService&) = delete;
    SimulatedService& operator=(const SimulatedService&) = delete;

    ServiceCore& Core() { return *core_; }
    std::shared_ptr<ServiceCore> SharedCore() const { return core_; }
    FirmwareState& Firmware() { return *firmware_; }
    SmbiosTable& Smbios() { return *smbios_; }
    BiosEventHub& Events() { return *events_; }
    OledState& Oled() { return *oled_; }
    CustomTriggers& Triggers() { return *triggers_; }
    // The consent record, what both analytics routes took in, and their knobs.
    AnalyticsPeer& Analytics() { return *analytics_; }
    ServiceKnobs& Knobs() { return core_->Knobs(); }

private:
    std::shared_ptr<ServiceCore> core_;
    std::shared_ptr<FirmwareState> firmware_;
    std::shared_ptr<SmbiosTable> smbios_;
    std::shared_ptr<BiosEventHub> events_;
    std::shared_ptr<OledState> oled_;
    std::shared_ptr<CustomTriggers> triggers_;
    std::shared_ptr<AnalyticsPeer> analytics_;
};

} // namespace Simulators::Service
