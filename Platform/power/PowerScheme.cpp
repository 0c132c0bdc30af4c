/*
 * Serves the line status and the active scheme, and logs value writes in the shared power record.
 * The AC and DC writers go through one helper and differ just in the entry's `ac` mark. Resetting
 * the power record empties the log.
 */
#include "Platform/power/PowerScheme.h"

#include "Platform/power/PowerState.h"

namespace Platform::Power {

using Detail::PowerState;
using Detail::WithPowerState;

namespace {

DWORD Write(bool ac, const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value)
{
    // A write to a scheme other than the active one is refused and leaves no entry.
    if (!(scheme == ActiveSchemeGuid)) {
        return ERROR_FILE_NOT_FOUND;
    }
    WithPowerState([&](PowerState& state) { state.valueWrites.push_back({ac, scheme, subgroup, setting, value}); });
    return ERROR_SUCCESS;
}

} // namespace

bool GetSystemPowerStatus(SYSTEM_POWER_STATUS* status)
{
    if (status == nullptr) {
        return false;
    }
    *status = SYSTEM_POWER_STATUS{};
    // Kept apart from the machine's supply, which does not alter it. The other fields keep their
    // defaults, 0 and 255.
    status->ACLineStatus = WithPowerState([](PowerState& state) { return state.acLineStatus; });
    return true;
}

DWORD PowerGetActiveScheme(GUID* scheme)
{
    if (scheme == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *scheme = ActiveSchemeGuid;
    return ERROR_SUCCESS;
}

DWORD PowerWriteACValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value)
{
    return Write(true, scheme, subgroup, setting, value);
}

DWORD PowerWriteDCValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value)
{
    return Write(false, scheme, subgroup, setting, value);
}

void SetAcLineStatusForTest(std::uint8_t status)
{
    WithPowerState([status](PowerState& state) { state.acLineStatus = status; });
}

std::vector<PowerValueWrite> PowerValueWritesForTest()
{
    return WithPowerState([](PowerState& state) { return state.valueWrites; });
}

} // namespace Platform::Power
