/*
 * Answers device queries from snapshots of the current machine. SetupDiGetClassDevs copies the
 * devices of one class into a list filed under a number that doubles as the handle,
 * SetupDiEnumDeviceInfo hands out positions in that list, and the property and key calls turn a
 * handle and position back into a device through FindDevice. An opened hardware key gets its own
 * copy of the EDID, so it stays readable after its list is destroyed. Lists, keys, the handle
 * counter and the knobs share one state behind one mutex. The SetupDi calls report failure through
 * the last error, the DeviceReg calls through their return value.
 */
#include "Platform/devices/SetupApi.h"

#include "Platform/core/Guid.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace Platform {

namespace {

// An adapter leaves edid and containerId empty, so a hardware key opened on it enumerates no
// value.
struct Device {
    std::string monitorId; // the fixture id of the monitor or adapter
    std::string description;
    std::vector<std::uint8_t> edid;
    std::string containerId;
    std::string driverKey;
};

struct DeviceList {
    std::string classGuid;
    std::vector<Device> devices;
};

struct SetupApiState {
    std::mutex mutex;
    std::map<std::uintptr_t, DeviceList> lists;
    std::map<std::uintptr_t, std::vector<std::uint8_t>> keys; // the EDID value; empty: no value
    // Lists and keys draw from this one counter, so a list handle and a key handle never share a
    // number. A reset does not rewind it, so a handle kept across a reset does not match a list
    // made afterwards.
    std::uintptr_t next = 0x5E00;
    bool noDeviceList = false;
    std::set<std::string> noDescription;
    std::set<std::string> noHardwareKey;
};

SetupApiState& State()
{
    static SetupApiState state;
    // The comma expression exists to run the registration once, on the first use of the state; its
    // value is not used.
    static const bool registered = (RegisterProcessReset([] { ResetSetupApiForTest(); }), true);
    (void)registered;
    return state;
}

std::vector<Device> PresentMonitors()
{
    std::vector<Device> devices;
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            for (const auto& monitor : output.monitors) {
                // Detached monitors take no position: with attached, detached, attached in machine
                // order, the list holds two devices, at 0 and 1.
                if (monitor.attached) {
                    devices.push_back(
                        Device{monitor.id, monitor.name, monitor.edid, monitor.containerId, monitor.DriverKey()});
                }
            }
        }
    }
    return devices;
}

std::vector<Device> PresentAdapters()
{
    std::vector<Device> devices;
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        if (!adapter.software) {
            devices.push_back(Device{adapter.id, adapter.description, {}, {}, adapter.DriverKey()});
        }
    }
    return devices;
}

// The device a caller names, copied out under the lock; nullopt and the last error otherwise.
std::optional<Device> FindDevice(HDEVINFO set, const SP_DEVINFO_DATA* device)
{
    auto& state = State();
    // The mutex is not recursive, so callers must not hold it when they call this.
    std::lock_guard lock(state.mutex);
    const auto found = state.lists.find(reinterpret_cast<std::uintptr_t>(set));
    // A null device gives the same error as an unknown or destroyed set.
    if (found == state.lists.end() || device == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    // Only devInst picks the device; the classGuid in the caller's struct is not compared with the
    // list's.
    if (device->devInst >= found->second.devices.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // A copy, because another thread may destroy the list as soon as the lock is released.
    return found->second.devices[device->devInst];
}

} // namespace

BOOL SetupDiClassGuidsFromName(std::string_view className, std::string* classGuid)
{
    const char* guid = EqualsIgnoreCase(className, "Monitor")   ? GUID_DEVCLASS_MONITOR
                       : EqualsIgnoreCase(className, "Display") ? GUID_DEVCLASS_DISPLAY
                                                                : nullptr;
    // When the name is unknown and the output is null as well, the unknown name decides the error.
    if (guid == nullptr || classGuid == nullptr) {
        SetLastError(guid == nullptr ? ERROR_INVALID_CLASS : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *classGuid = guid;
    return TRUE;
}

HDEVINFO SetupDiGetClassDevs(std::string_view classGuid, DWORD)
{
    auto& state = State();
    {
        // Held for the knob only. The machine is read below without the lock, which is taken again
        // to file the finished list.
        std::lock_guard lock(state.mutex);
        if (state.noDeviceList) {
            SetLastError(ERROR_INVALID_DATA);
            return INVALID_DEVINFO_VALUE;
        }
    }
    // A class that matches neither branch keeps this empty list and still gets a valid handle; the
    // first enumeration then ends with ERROR_NO_MORE_ITEMS.
    DeviceList list{std::string(classGuid), {}};
    if (EqualsIgnoreCase(classGuid, GUID_DEVCLASS_MONITOR)) {
        list.devices = PresentMonitors();
    } else if (EqualsIgnoreCase(classGuid, GUID_DEVCLASS_DISPLAY)) {
        list.devices = PresentAdapters();
    }
    std::lock_guard lock(state.mutex);
    const std::uintptr_t value = state.next++;
    state.lists[value] = std::move(list);
    return reinterpret_cast<HDEVINFO>(value);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.lists.find(reinterpret_cast<std::uintptr_t>(set));
    if (found == state.lists.end() || device == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (index >= found->second.devices.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    device->classGuid = found->second.classGuid;
    // The position is a lasting identity because a list is not altered between its creation and
    // its removal.
    device->devInst = index;
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryProperty(HDEVINFO set, const SP_DEVINFO_DATA* device, DWORD property, std::string* text,
                                      DWORD capacity)
{
    // Runs before this function takes the lock, since FindDevice locks the same mutex itself.
    const auto found = FindDevice(set, device);
    if (!found) {
        return FALSE;
    }
    bool unreadable = property != SPDRP_DEVICEDESC || text == nullptr;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        unreadable = unreadable || state.noDescription.count(found->monitorId) != 0;
    }
    if (unreadable) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The NUL counts: a 17-character description needs a capacity of 18. On failure the caller's
    // text is left as it was.
    if (found->description.size() + 1 > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *text = found->description;
    return TRUE;
}

BOOL SetupDiGetDeviceProperty(HDEVINFO set, const SP_DEVINFO_DATA* device, const DEVPROPKEY* key, DEVPROPTYPE* type,
                              BYTE* buffer, DWORD size, DWORD* required, DWORD)
{
    const auto found = FindDevice(set, device);
    if (!found) {
        return FALSE;
    }
    if (key == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto same = [key](const DEVPROPKEY& other) { return key->fmtid == other.fmtid && key->pid == other.pid; };
    std::vector<BYTE> value;
    if (same(DEVPKEY_Device_ContainerId)) {
        const auto guid = ParseGuid(found->containerId);
        // Text that does not parse as a GUID is reported as a missing property, not as bad data.
        if (!guid) {
            SetLastError(ERROR_NOT_FOUND);
            return FALSE;
        }
        *type = DEVPROP_TYPE_GUID;
        value.resize(sizeof(GUID));
        std::memcpy(value.data(), &*guid, sizeof(GUID));
    } else if (same(DEVPKEY_Device_Driver) && !found->driverKey.empty()) {
        *type = DEVPROP_TYPE_STRING;
        const std::u16string text = Utf8ToUtf16(found->driverKey);
        // The size is in bytes, not characters: a 43-character driver key takes (43 + 1) * 2 = 88
        // bytes.
        value.resize((text.size() + 1) * sizeof(char16_t));
        std::memcpy(value.data(), text.c_str(), value.size());
    } else {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    // Written before the buffer is checked, so a call with a null buffer fails but still learns
    // the size to allocate.
    if (required) {
        *required = static_cast<DWORD>(value.size());
    }
    if (buffer == nullptr || size < value.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, value.data(), value.size());
    return TRUE;
}

HDEVKEY SetupDiOpenDevRegKey(HDEVINFO set, const SP_DEVINFO_DATA* device, DWORD, DWORD, DWORD keyType, DWORD)
{
    const auto found = FindDevice(set, device);
    if (!found) {
        return INVALID_DEVKEY_VALUE;
    }
    if (keyType != DIREG_DEV) {
        SetLastError(ERROR_INVALID_FLAGS);
        return INVALID_DEVKEY_VALUE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.noHardwareKey.count(found->monitorId) != 0) {
        SetLastError(ERROR_KEY_DOES_NOT_EXIST);
        return INVALID_DEVKEY_VALUE;
    }
    const std::uintptr_t value = state.next++;
    // The EDID is copied, so destroying the device list does not affect the key.
    state.keys[value] = found->edid;
    return reinterpret_cast<HDEVKEY>(value);
}

LSTATUS DeviceRegEnumValue(HDEVKEY key, DWORD index, std::string* name, DWORD nameCapacity, DWORD* type, BYTE* data,
                           DWORD* size)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.keys.find(reinterpret_cast<std::uintptr_t>(key));
    if (found == state.keys.end()) {
        return ERROR_INVALID_HANDLE;
    }
    const auto& edid = found->second;
    if (edid.empty() || index > 0) {
        return ERROR_NO_MORE_ITEMS;
    }
    constexpr std::string_view kValueName = "EDID";
    // "EDID" and its NUL need a capacity of at least 5. This case leaves the size untouched,
    // unlike data that do not fit.
    if (kValueName.size() + 1 > nameCapacity) {
        return ERROR_MORE_DATA;
    }
    if (size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Null data skips this check, so such a call succeeds and reports the size. When the data do
    // not fit, only the size is written; name and type stay as they were.
    if (data != nullptr && *size < edid.size()) {
        *size = static_cast<DWORD>(edid.size());
        return ERROR_MORE_DATA;
    }
    if (name) {
        *name = kValueName;
    }
    if (type) {
        *type = REG_BINARY;
    }
    if (data) {
        std::memcpy(data, edid.data(), edid.size());
    }
    *size = static_cast<DWORD>(edid.size());
    return ERROR_SUCCESS;
}

LSTATUS DeviceRegCloseKey(HDEVKEY key)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Closing a key a second time finds nothing to erase and returns ERROR_INVALID_HANDLE.
    return state.keys.erase(reinterpret_cast<std::uintptr_t>(key)) == 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Keys opened from this list are not closed with it; each still needs DeviceRegCloseKey.
    if (state.lists.erase(reinterpret_cast<std::uintptr_t>(set)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

std::size_t OpenSetupApiHandles()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.lists.size() + state.keys.size();
}

void SetSetupApiKnobForTest(SetupApiKnob knob, std::string_view deviceId)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Knobs add up: each call switches one on, and only a reset switches them off.
    switch (knob) {
    case SetupApiKnob::NoDeviceList:
        state.noDeviceList = true;
        break;
    case SetupApiKnob::NoDescription:
        state.noDescription.insert(std::string(deviceId));
        break;
    case SetupApiKnob::NoHardwareKey:
        state.noHardwareKey.insert(std::string(deviceId));
        break;
    }
}

void ResetSetupApiForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Handles still open become invalid here, and later calls with them fail as for an unknown
    // handle.
    state.lists.clear();
    state.keys.clear();
    state.noDeviceList = false;
    state.noDescription.clear();
    state.noHardwareKey.clear();
}

} // namespace Platform
