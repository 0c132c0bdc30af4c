#include "Platform/display/DisplayGammaRamps.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

#include <map>
#include <mutex>
#include <string>

namespace Platform {

namespace {

struct GammaState {
    std::mutex mutex;
    std::map<std::string, DisplayGammaRamp> ramps; // by upper-case source name
    std::map<std::uintptr_t, std::string> contexts;
    std::uintptr_t next = 0x4000;
};

GammaState& State()
{
    static GammaState state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.ramps.clear();
        state.contexts.clear();
    }), true);
    (void)registered;
    return state;
}

DisplayGammaRamp Identity()
{
    DisplayGammaRamp ramp{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            ramp[c * 256 + i] = static_cast<WORD>(i * 257);
        }
    }
    return ramp;
}

bool MachineHasSource(std::string_view deviceName)
{
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            if (!adapter.software && EqualsIgnoreCase(output.deviceName, deviceName)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

HDC CreateDisplayDC(std::string_view deviceName)
{
    if (!MachineHasSource(deviceName)) {
        return nullptr;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto handle = state.next++;
    state.contexts[handle] = ToUpperAscii(deviceName);
    return reinterpret_cast<HDC>(handle);
}

BOOL DeleteDisplayDC(HDC dc)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.contexts.erase(reinterpret_cast<std::uintptr_t>(dc)) ? TRUE : FALSE;
}

BOOL SetDisplayGammaRamp(HDC dc, const DisplayGammaRamp& ramp)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto it = state.contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    if (it == state.contexts.end()) {
        return FALSE;
    }
    state.ramps[it->second] = ramp;
    return TRUE;
}

BOOL GetDisplayGammaRamp(HDC dc, DisplayGammaRamp& ramp)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto it = state.contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    if (it == state.contexts.end()) {
        return FALSE;
    }
    const auto found = state.ramps.find(it->second);
    ramp = found == state.ramps.end() ? Identity() : found->second;
    return TRUE;
}

std::optional<DisplayGammaRamp> LastDisplayGammaRamp(std::string_view deviceName)
{
    if (!MachineHasSource(deviceName)) {
        return std::nullopt;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.ramps.find(ToUpperAscii(deviceName));
    return found == state.ramps.end() ? Identity() : found->second;
}

} // namespace Platform
