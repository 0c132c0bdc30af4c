// The simulated machine's file, which every process under the state root
// reads: refused or read whole, and what was read is written back the same.
#include "Platform/json/JsonParse.h"
#include "Platform/machine/SimulatedMachine.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto json = Platform::ParseJsonOrDiscarded<nlohmann::json>(text);
    std::string error;
    const auto machine = Platform::SimulatedMachine::FromJson(json, &error);
    if (machine) {
        const auto again = Platform::SimulatedMachine::FromJson(machine->ToJson(), &error);
        if (!again || !(*again == *machine)) {
            std::abort();
        }
    }
    return 0;
}
