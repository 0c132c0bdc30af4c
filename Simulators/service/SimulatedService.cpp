#include "Simulators/service/SimulatedService.h"

#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/SmbiosServiceModule.h"
#include "Simulators/service/WmiServiceModule.h"

namespace Simulators::Service {

SimulatedService::SimulatedService(FirmwareState firmware, SmbiosTable smbios)
    : core_(std::make_shared<ServiceCore>()),
      firmware_(std::make_shared<FirmwareState>(std::move(firmware))),
      smbios_(std::make_shared<SmbiosTable>(std::move(smbios)))
{
    for (auto endpoint : kAllEndpoints)
        core_->AddEndpoint(std::string(endpoint));
    const std::string sysInfo(kSysInfoEndpoint);
    AddWmiServiceModule(*core_, sysInfo, firmware_);
    AddSmbiosServiceModule(*core_, sysInfo, smbios_);
}

} // namespace Simulators::Service
