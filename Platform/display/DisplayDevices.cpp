/*
 * Answers display device queries from the current machine, in UTF-8 throughout. Both public
 * functions end in one search over the non-software adapters, and the wide one converts the name
 * on the way in and the strings on the way out. Whether a name pointer was given, not what it
 * holds, decides between listing sources and listing one source's monitors. Nothing is kept
 * between calls, so a caller walks the list by raising the index until it gets FALSE.
 */
#include "Platform/display/DisplayDevices.h"

#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

namespace Platform {

namespace {

BOOL Enumerate(const std::string* device, DWORD index, DISPLAY_DEVICEA* out, DWORD flags)
{
    if (!out) {
        return FALSE;
    }
    const auto machine = CurrentMachine();
    // Counts sources across adapters, since the index runs over the whole machine. With two
    // outputs on the first adapter and one on the second, index 2 passes 0 and 1 and stops at the
    // second adapter's first output.
    DWORD seen = 0;
    for (const auto& adapter : machine->adapters) {
        if (adapter.software) {
            continue;
        }
        for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
            const auto& output = adapter.outputs[o];
            if (!device) {
                if (seen++ != index) {
                    continue;
                }
                out->DeviceName = output.deviceName;
                out->DeviceString = adapter.description;
                out->StateFlags = (output.attachedToDesktop ? DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0) |
                                  (output.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0) |
                                  (output.remote ? DISPLAY_DEVICE_REMOTE : 0) |
                                  (output.mirroring ? DISPLAY_DEVICE_MIRRORING_DRIVER : 0);
                out->DeviceID = adapter.DeviceId();
                // The key takes the output's position within its own adapter, not the running
                // count.
                out->DeviceKey = adapter.DeviceKey(o);
                return TRUE;
            }
            if (!EqualsIgnoreCase(output.deviceName, *device)) {
                continue;
            }
            // The first source with a matching name settles the answer, so an index past its
            // monitors ends the search.
            if (index >= output.monitors.size()) {
                return FALSE;
            }
            const auto& monitor = output.monitors[index];
            out->DeviceName = output.deviceName + "\\Monitor" + std::to_string(index);
            out->DeviceString = monitor.name;
            out->StateFlags = (monitor.active ? DISPLAY_DEVICE_ACTIVE : 0) | (monitor.attached ? DISPLAY_DEVICE_ATTACHED : 0);
            out->DeviceID = (flags & EDD_GET_DEVICE_INTERFACE_NAME) ? monitor.DeviceInterfaceName() : monitor.DeviceId();
            out->DeviceKey = monitor.DeviceKey();
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

BOOL EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD flags)
{
    const std::string name = device ? std::string(device) : std::string();
    return Enumerate(device ? &name : nullptr, index, out, flags);
}

BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* out, DWORD flags)
{
    if (!out) {
        return FALSE;
    }
    const std::string name = device ? Utf16ToUtf8(device) : std::string();
    // A local record keeps the caller's untouched when the search fails.
    DISPLAY_DEVICEA narrow;
    if (!Enumerate(device ? &name : nullptr, index, &narrow, flags)) {
        return FALSE;
    }
    out->DeviceName = Utf8ToUtf16(narrow.DeviceName);
    out->DeviceString = Utf8ToUtf16(narrow.DeviceString);
    out->StateFlags = narrow.StateFlags;
    out->DeviceID = Utf8ToUtf16(narrow.DeviceID);
    out->DeviceKey = Utf8ToUtf16(narrow.DeviceKey);
    return TRUE;
}

} // namespace Platform
