/*
 * Gathers the MatchingDeviceId texts two levels below the Video key: each adapter key, then each
 * instance key under it. Both levels take the number of subkeys from SubKeyCount and go through
 * them by index. Keys that cannot be listed or opened are passed over, so the result may be
 * partial or empty but no error is reported.
 */
#include "Tarnel/probes/PlatformProbes.h"

#include "Platform/registry/Registry.h"
#include "Tarnel/probes/RegistryText.h"

#include <string_view>

namespace Tarnel {

namespace {

constexpr std::string_view kVideoKey = "SYSTEM\\CurrentControlSet\\Control\\Video";
// Room for 255 characters and the NUL.
constexpr DWORD kKeyNameCapacity = 256;

DWORD SubKeyCount(HKEY key, bool* ok)
{
    DWORD count = 0;
    *ok = Platform::RegQueryInfoKey(key, &count, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return *ok ? count : 0;
}

// The matching ids of one adapter key's instances ("{guid}\0000", ...).
void CollectFromAdapterKey(const std::string& adapterPath, std::set<std::u16string>& ids)
{
    HKEY adapter = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, adapterPath, &adapter) != ERROR_SUCCESS) {
        return;
    }
    bool ok = false;
    const DWORD instances = SubKeyCount(adapter, &ok);
    for (DWORD i = 0; ok && i < instances; ++i) {
        std::string name;
        if (Platform::RegEnumKeyEx(adapter, i, &name, kKeyNameCapacity) != ERROR_SUCCESS) {
            continue;
        }
        HKEY instance = nullptr;
        if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, adapterPath + "\\" + name, &instance) != ERROR_SUCCESS) {
            continue;
        }
        if (auto id = ReadRegistryText(instance, "MatchingDeviceId")) {
            // The set drops ids that several instances share and hands them out in sorted order,
            // not registry order.
            ids.insert(std::move(*id));
        }
        // Closed on each pass, whether or not a value was found; the skips above happen before
        // this key is open.
        Platform::RegCloseKey(instance);
    }
    Platform::RegCloseKey(adapter);
}

} // namespace

std::set<std::u16string> CollectMatchingDeviceIds()
{
    std::set<std::u16string> ids;
    HKEY video = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVideoKey, &video) != ERROR_SUCCESS) {
        return ids;
    }
    bool ok = false;
    const DWORD adapters = SubKeyCount(video, &ok);
    for (DWORD i = 0; ok && i < adapters; ++i) {
        std::string name;
        if (Platform::RegEnumKeyEx(video, i, &name, kKeyNameCapacity) != ERROR_SUCCESS) {
            continue;
        }
        CollectFromAdapterKey(std::string(kVideoKey) + "\\" + name, ids);
    }
    Platform::RegCloseKey(video);
    return ids;
}

} // namespace Tarnel
