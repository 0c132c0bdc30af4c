/*
 * Finds the default colour profile file of a monitor by looking for its device id among the
 * current machine's adapters, outputs and monitors. Both public functions go through one lookup,
 * which checks the arguments and sets the last error, so the size and the copied name follow the
 * same rules. A caller asks for the size first, provides that many bytes, then fetches the name.
 * Scope, type and subtype are range-checked but do not change which name comes back.
 */
#include "Platform/display/ColorProfiles.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Platform {

namespace {

bool ValidArguments(WCS_PROFILE_MANAGEMENT_SCOPE scope, COLORPROFILETYPE type, COLORPROFILESUBTYPE subType)
{
    // These enums are unsigned DWORDs, so an upper bound on each is the whole range check.
    return scope <= WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER && type <= CPT_GMMP &&
           subType <= CPST_EXTENDED_DISPLAY_COLOR_MODE;
}

// The device's profile file name; none (last error set) when the arguments
// are wrong or the device has none.
std::optional<std::u16string> DefaultProfileOf(WCS_PROFILE_MANAGEMENT_SCOPE scope, std::u16string_view deviceName,
                                               COLORPROFILETYPE type, COLORPROFILESUBTYPE subType)
{
    if (!ValidArguments(scope, type, subType) || deviceName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    const std::string device = Utf16ToUtf8(deviceName);
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            for (const auto& monitor : output.monitors) {
                // A matching monitor with an empty profile name does not end the search; a later
                // match may still have one.
                if (EqualsIgnoreCase(monitor.DeviceId(), device) && !monitor.defaultProfile.empty()) {
                    return Utf8ToUtf16(monitor.defaultProfile);
                }
            }
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

DWORD BytesWithTerminator(const std::u16string& name)
{
    // Bytes, not characters: a name of 9 characters needs (9 + 1) * 2 = 20.
    return static_cast<DWORD>((name.size() + 1) * sizeof(char16_t));
}

} // namespace

BOOL WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE scope, std::u16string_view deviceName,
                                   COLORPROFILETYPE type, COLORPROFILESUBTYPE subType, DWORD, DWORD* sizeBytes)
{
    if (sizeBytes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto name = DefaultProfileOf(scope, deviceName, type, subType);
    if (!name) {
        return FALSE;
    }
    *sizeBytes = BytesWithTerminator(*name);
    return TRUE;
}

BOOL WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, std::u16string_view deviceName,
                               COLORPROFILETYPE type, COLORPROFILESUBTYPE subType, DWORD, DWORD sizeBytes,
                               char16_t* buffer)
{
    if (buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto name = DefaultProfileOf(scope, deviceName, type, subType);
    if (!name) {
        return FALSE;
    }
    if (sizeBytes < BytesWithTerminator(*name)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(name->begin(), name->end(), buffer);
    // The size check counted the terminator, so this index is within the buffer.
    buffer[name->size()] = u'\0';
    return TRUE;
}

} // namespace Platform
