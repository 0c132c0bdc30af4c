/*
 * Creates the shared state objects, registers the endpoints on the core and then adds each module
 * to its endpoint, handing it the shared pointers it works on. Firmware events pass through a sink
 * into the event hub that the WMI module and the custom triggers also hold. The destructor cuts
 * that path before it shuts the hub down.
 */
#include "Simulators/service/SimulatedService.h"

#include "Simulators/service/AnalyticsServiceModule.h"
#include "Simulators/service/SelvoServiceModule.h"
#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/SmbiosServiceModule.h"
#include "Simulators/service/SystemPropertiesServiceModule.h"
#include "Simulators/service/WmiServiceModule.h"

namespace Simulators::Service {

// triggers_ is made from events_, so events_ must stay declared before it in the class.
SimulatedService::SimulatedService(FirmwareState firmware, SmbiosTable smbios)
    : core_(std::make_shared<ServiceCore>()),
      firmware_(std::make_shared<FirmwareState>(std::move(firmware))),
      smbios_(std::make_shared<SmbiosTable>(std::move(smbios))),
      events_(std::make_shared<BiosEventHub>()),
      oled_(std::make_shared<OledState>()),
      triggers_(CustomTriggers::Create(events_)),
      analytics_(std::make_shared<AnalyticsPeer>())
{
    for (auto endpoint : kAllEndpoints)
        core_->AddEndpoint(std::string(endpoint));
    const std::string sysInfo(kSysInfoEndpoint);
    AddWmiServiceModule(*core_, sysInfo, firmware_, events_);
    AddSmbiosServiceModule(*core_, sysInfo, smbios_);
    AddAmporaServiceModule(*core_, sysInfo, oled_);
    AddCustomTriggerServiceModule(*core_, sysInfo, triggers_);
    AddSystemPropertiesServiceModule(*core_, sysInfo, analytics_);
    AddAnalyticsServiceModule(*core_, sysInfo, analytics_);
    AddSelvoServiceModule(*core_, std::string(kAnalyticsEndpoint), analytics_);
    // The sink holds the hub weakly: the firmware does not keep it alive, and an event raised
    // after its end is dropped.
    std::weak_ptr<BiosEventHub> events = events_;
    firmware_->SetEventSink([events](std::int32_t eventId, std::uint64_t eventData) {
        if (auto hub = events.lock())
            hub->Raise(eventId, eventData);
    });
}

SimulatedService::~SimulatedService()
{
    firmware_->SetEventSink(nullptr);
    events_->Shutdown();
}

} // namespace Simulators::Service
