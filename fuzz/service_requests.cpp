// The simulated service's handling of one request from any client of the
// same user: module, command number and request text all from the input, on
// a fresh service. A BIOS event listening stays pending until the service
// shuts its events down, which ends it here.
#include "Simulators/service/SimulatedService.h"
#include "Simulators/service/WmiServiceModule.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <string>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Simulators::Service;
    static const char* const kModules[] = {"WMIService", "SMBiosService", "AmporaService", "CustomTriggerService"};
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t moduleIndex = input.Byte();
    const std::uint32_t command = input.UInt32();
    CommandCall call{"NorvikSysInfoRpcEndpoint", "fuzz-client", "", command, ""};
    call.module = moduleIndex < std::size(kModules) * 60 ? kModules[moduleIndex % std::size(kModules)]
                                                         : std::string(input.TextUntil('\n'));
    call.request = std::string(input.Rest());

    SimulatedService service;
    const auto execute = [&] { (void)service.Core().Execute(call, [](const std::string&) {}); };
    if (call.module == "WMIService" && command == WmiServiceCommand::RegisterBiosWmiEventNotification) {
        std::thread client(execute);
        service.Events().Shutdown();
        client.join();
    } else {
        execute();
    }
    return 0;
}
