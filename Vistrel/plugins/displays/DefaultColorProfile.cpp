/*
 * Asks Windows for the profile name in two steps, first its size in bytes and then the text,
 * converting from the program's UTF-8 to the API's UTF-16 and back. A failure at either step comes
 * back as an empty string.
 */
#include "Vistrel/plugins/displays/DefaultColorProfile.h"

#include "Platform/core/Text.h"
#include "Platform/display/ColorProfiles.h"

#include <algorithm>
#include <vector>

namespace Lumira {

namespace {

constexpr DWORD DefaultProfileId = 1;

} // namespace

std::string DefaultProfileName(const std::string& monitorDeviceId)
{
    using namespace Platform;
    const std::u16string device = Utf8ToUtf16(monitorDeviceId);
    DWORD bytes = 0;
    // A size below one UTF-16 unit cannot hold even the terminator, so it counts as no profile.
    if (!WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, device, CPT_ICC,
                                       CPST_RGB_WORKING_SPACE, DefaultProfileId, &bytes) ||
        bytes < sizeof(char16_t)) {
        return {};
    }
    // One unit more than asked for, so the name ends inside the buffer whatever was written.
    std::vector<char16_t> buffer(bytes / sizeof(char16_t) + 1, u'\0');
    if (!WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, device, CPT_ICC,
                                   CPST_RGB_WORKING_SPACE, DefaultProfileId, bytes, buffer.data())) {
        return {};
    }
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return Utf16ToUtf8(std::u16string(buffer.begin(), end));
}

} // namespace Lumira
