#include "Platform/power/PowerManager.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/power/PowerState.h"

namespace Platform::Power {

namespace {
const bool g_powerReset = (RegisterProcessReset([] { ResetPowerForTest(); }), true);
} // namespace

namespace Detail {

std::mutex& PowerStateMutex()
{
    static std::mutex mutex;
    return mutex;
}

PowerState& PowerStateRecord()
{
    static PowerState state;
    return state;
}

} // namespace Detail

using Detail::PowerState;
using Detail::WithPowerState;

PowerSupplyStatus GetPowerSupplyStatus()
{
    return WithPowerState([](PowerState& state) { return state.supply; });
}

void SetPowerSupplyStatusForTest(PowerSupplyStatus status)
{
    WithPowerState([status](PowerState& state) { state.supply = status; });
}

void ResetPowerForTest()
{
    WithPowerState([](PowerState& state) { state = PowerState{}; });
}

} // namespace Platform::Power
