// The daemon as make run starts it: each start lays out the machine of the
// product adapter's knob, on the machine file an earlier start left.
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/SpawnedProgram.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Simulators {
namespace {

class MachineDaemonTest : public Platform::Testing::PlatformTest {
protected:
    // One start with the knob (none: unset) and the arguments; true once it said "ready" and stopped.
    bool StartOnce(std::optional<std::string> knob, const std::vector<std::string>& arguments = {})
    {
        Platform::Testing::EnvironmentOverrides environment{{"NORVIK_PLATFORM_ROOT", Root().string()}};
        // An empty value stands for no knob: it is neither "on" nor "off".
        environment.emplace_back("NORVIK_MACHINE_PRODUCT_ADAPTER", knob.value_or(""));
        Platform::Testing::SpawnedProgram daemon(MACHINE_DAEMON, arguments, environment);
        const bool ready = daemon.ReadOutput(6) == "ready\n";
        return daemon.Stop() == 0 && ready;
    }

    std::uint32_t DiscreteSubSysId()
    {
        Platform::ResetCurrentMachine();
        const auto machine = Platform::CurrentMachine();
        for (const auto& adapter : machine->adapters) {
            if (adapter.id == "dgpu") {
                return adapter.subSysId;
            }
        }
        return 0;
    }
};

TEST_F(MachineDaemonTest, TheKnobGivesAndTakesTheProductAdapter)
{
    const std::uint32_t plain = [] {
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
        for (const auto& adapter : machine.adapters) {
            if (adapter.id == "dgpu") {
                return adapter.subSysId;
            }
        }
        return 0u;
    }();
    ASSERT_NE(plain, kProductAdapterSubSysId);
    struct Step {
        const char* what;
        std::optional<std::string> knob;
        std::vector<std::string> arguments;
        std::uint32_t subSysId;
    };
    const Step steps[] = {
        {"a first start without the knob lays out the default machine", std::nullopt, {}, plain},
        {"on gives the discrete adapter the product's id", "on", {}, kProductAdapterSubSysId},
        {"without the knob the machine keeps it", std::nullopt, {}, kProductAdapterSubSysId},
        {"off gives the default's id back", "off", {}, plain},
        {"the argument gives it too", std::nullopt, {"--product-adapter"}, kProductAdapterSubSysId},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(StartOnce(step.knob, step.arguments));
        EXPECT_EQ(DiscreteSubSysId(), step.subSysId);
    }
}

} // namespace
} // namespace Simulators
