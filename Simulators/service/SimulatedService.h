// Norvik's system service as the simulator runs it: the core with every endpoint
// of the service (all but "NorvikSysInfoRpcEndpoint" without modules yet), the
// modules "WMIService" and "SMBiosService" on "NorvikSysInfoRpcEndpoint", and the
// firmware and SMBIOS table behind them.
#pragma once

#include "Simulators/service/FirmwareState.h"
#include "Simulators/service/ServiceCore.h"
#include "Simulators/service/SmbiosTable.h"

#include <memory>

namespace Simulators::Service {

class SimulatedService {
public:
    SimulatedService(FirmwareState firmware = FirmwareState::Default(), SmbiosTable smbios = SmbiosTable::Default());

    ServiceCore& Core() { return *core_; }
    std::shared_ptr<ServiceCore> SharedCore() const { return core_; }
    FirmwareState& Firmware() { return *firmware_; }
    SmbiosTable& Smbios() { return *smbios_; }
    ServiceKnobs& Knobs() { return core_->Knobs(); }

private:
    std::shared_ptr<ServiceCore> core_;
    std::shared_ptr<FirmwareState> firmware_;
    std::shared_ptr<SmbiosTable> smbios_;
};

} // namespace Simulators::Service
