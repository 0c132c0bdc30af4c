// SetupAPI over the simulated machine: the present devices of the monitor
// class in machine order (every attached monitor of every output), each
// device's description, container id and driver key, and its hardware key,
// whose one value "EDID" holds the monitor's EDID; the present devices of the
// display class (every hardware adapter, in machine order) with the adapter's
// description and driver key. Other classes list no devices. A device list is
// a snapshot: a machine changed later does not change it. Driver keys live in
// the registry under HKLM "SYSTEM\CurrentControlSet\Control\Class\<driver key>".
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

using HDEVINFO = struct HDEVINFO__*;
using HDEVKEY = struct HDEVKEY__*;

inline const HDEVINFO INVALID_DEVINFO_VALUE = reinterpret_cast<HDEVINFO>(~std::uintptr_t{0});
inline const HDEVKEY INVALID_DEVKEY_VALUE = reinterpret_cast<HDEVKEY>(~std::uintptr_t{0});

inline constexpr const char* GUID_DEVCLASS_MONITOR = "{4D36E96E-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* GUID_DEVCLASS_DISPLAY = "{4D36E968-E325-11CE-BFC1-08002BE10318}";

inline constexpr DWORD DIGCF_PRESENT = 0x0002;
inline constexpr DWORD SPDRP_DEVICEDESC = 0x0000;
inline constexpr DWORD DICS_FLAG_GLOBAL = 0x0001;
inline constexpr DWORD DIREG_DEV = 0x0001;
inline constexpr DWORD DIREG_DRV = 0x0002;

inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_INVALID_CLASS = 0xE0000209;
inline constexpr DWORD ERROR_KEY_DOES_NOT_EXIST = 0xE0000204;

struct DEVPROPKEY {
    GUID fmtid;
    DWORD pid = 0;
};
using DEVPROPTYPE = DWORD;
inline constexpr DEVPROPTYPE DEVPROP_TYPE_GUID = 0x0000000D;
inline constexpr DEVPROPTYPE DEVPROP_TYPE_STRING = 0x00000012;
inline constexpr DEVPROPKEY DEVPKEY_Device_ContainerId = {
    {0x8C7ED206, 0x3F8A, 0x4827, {0xB3, 0xAB, 0xAE, 0x9E, 0x1F, 0xAE, 0xFC, 0x6C}}, 2};
inline constexpr DEVPROPKEY DEVPKEY_Device_Driver = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 11};

struct SP_DEVINFO_DATA {
    std::string classGuid;
    DWORD devInst = 0; // the device's position in its list
};

namespace Platform {

// The class GUID of a setup class name ("Monitor", "Display", any case);
// FALSE with ERROR_INVALID_CLASS for another name.
[[nodiscard]] BOOL SetupDiClassGuidsFromName(std::string_view className, std::string* classGuid);
// `classGuid` in braces, any case. INVALID_DEVINFO_VALUE with the last error
// when the list cannot be made (knob).
[[nodiscard]] HDEVINFO SetupDiGetClassDevs(std::string_view classGuid, DWORD flags);
// Device `index` of the list; FALSE with ERROR_NO_MORE_ITEMS past the end.
[[nodiscard]] BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
// SPDRP_DEVICEDESC only. ERROR_INSUFFICIENT_BUFFER when the text and its NUL
// need more than `capacity` characters; ERROR_INVALID_DATA for another property
// or a device whose description is unreadable (knob).
[[nodiscard]] BOOL SetupDiGetDeviceRegistryProperty(HDEVINFO set, const SP_DEVINFO_DATA* device, DWORD property,
                                                    std::string* text, DWORD capacity);
// DEVPKEY_Device_ContainerId (a 16-byte GUID) and DEVPKEY_Device_Driver (the
// driver key as UTF-16 text with its NUL). ERROR_NOT_FOUND for another key or
// a monitor without a container; ERROR_INSUFFICIENT_BUFFER, with `*required`
// set, when `size` bytes do not hold the value.
[[nodiscard]] BOOL SetupDiGetDeviceProperty(HDEVINFO set, const SP_DEVINFO_DATA* device, const DEVPROPKEY* key,
                                            DEVPROPTYPE* type, BYTE* buffer, DWORD size, DWORD* required, DWORD flags);
// DIREG_DEV only (DIREG_DRV keys live in the registry); INVALID_DEVKEY_VALUE
// with ERROR_INVALID_FLAGS for another kind, ERROR_KEY_DOES_NOT_EXIST when the
// device has no hardware key (knob).
[[nodiscard]] HDEVKEY SetupDiOpenDevRegKey(HDEVINFO set, const SP_DEVINFO_DATA* device, DWORD scope, DWORD hwProfile,
                                           DWORD keyType, DWORD access);
// The key's values in order, as RegEnumValue gives them: ERROR_NO_MORE_ITEMS
// past the end; ERROR_MORE_DATA when the name (with its NUL) exceeds
// `nameCapacity` characters or the data exceed `*size`, which then receives
// the size needed. A monitor without EDID bytes has no value.
[[nodiscard]] LSTATUS DeviceRegEnumValue(HDEVKEY key, DWORD index, std::string* name, DWORD nameCapacity, DWORD* type,
                                         BYTE* data, DWORD* size);
LSTATUS DeviceRegCloseKey(HDEVKEY key);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

// Lists and keys not yet destroyed or closed, for tests that check the release.
std::size_t OpenSetupApiHandles();

enum class SetupApiKnob { NoDeviceList, NoDescription, NoHardwareKey };
// NoDeviceList applies to every class (the id is ignored); the others to the
// monitor or adapter with that fixture id.
void SetSetupApiKnobForTest(SetupApiKnob knob, std::string_view monitorId = {});
void ResetSetupApiForTest();

} // namespace Platform
