/*
 * Answers the display layer's questions from the registry, the Windows list of display devices,
 * the processor brand text and raw EDID bytes. The longest path finds the driver version: it takes
 * the primary adapter's device id, walks the class keys and their instances under one registry
 * root, and reads the version from the first instance whose matching id is part of that device id.
 * The registry list helpers append to the caller's list and skip entries they cannot read, so a
 * failure there shows as a shorter list and not as an error.
 */
#include "Vistrel/display/DisplayUtilities.h"

#include "Vistrel/display/EdidRecord.h"

#include "Platform/core/Text.h"
#include "Platform/machine/ProcessorBrand.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/display/RuntimeStrings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

// The entry count is read once, up front. An entry that fails, for instance because the key shrank
// meanwhile, is skipped and the loop goes on with the next index.
void EnumNames(HKEY key, std::vector<std::string>& names, bool subKeys, DWORD room)
{
    DWORD subKeyCount = 0, valueCount = 0;
    if (Platform::RegQueryInfoKey(key, &subKeyCount, nullptr, &valueCount, nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD count = subKeys ? subKeyCount : valueCount;
    for (DWORD i = 0; i < count; ++i) {
        std::string name;
        LSTATUS status;
        if (subKeys) {
            status = Platform::RegEnumKeyEx(key, i, &name, room);
        } else {
            status = Platform::RegEnumValue(key, i, &name, nullptr, nullptr, nullptr);
            // The value call gets no limit, so the room is checked afterwards: a name of `room`
            // characters or more is treated as too long and left out.
            if (status == ERROR_SUCCESS && name.size() >= room) {
                status = ERROR_MORE_DATA;
            }
        }
        if (status == ERROR_SUCCESS) {
            names.push_back(name);
        }
    }
}

// A REG_SZ of at most `room` bytes as text.
bool ReadText(HKEY key, const std::string& name, DWORD room, std::string* text)
{
    // The extra zero byte is not offered to the query, so a value that fills the room without a
    // null still has one behind it. A value larger than the room fails the query and is not cut
    // short.
    std::vector<BYTE> data(room + 1, 0);
    DWORD size = room;
    if (Platform::RegQueryValueExA(key, name, nullptr, data.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    *text = std::string(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), size));
    return true;
}

// Holds a key under HKEY_LOCAL_MACHINE for one scope, which closes the handles on every early
// return below. Use it as a local and do not copy it: a copy would close the same handle a second
// time.
struct OpenKey {
    HKEY key = nullptr;
    explicit OpenKey(const std::string& path)
    {
        if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) {
            key = nullptr;
        }
    }
    ~OpenKey()
    {
        if (key) {
            Platform::RegCloseKey(key);
        }
    }
};

} // namespace

void EnumRegistrySubkeys(HKEY key, std::vector<std::string>& names) { EnumNames(key, names, true, 255); }

void EnumRegistryValueNames(HKEY key, std::vector<std::string>& names) { EnumNames(key, names, false, 16383); }

// The output is overwritten at each step of the walk, so without a primary device it keeps the
// last one enumerated and the answer is false. A primary device with an empty DeviceID also
// answers false, with the output filled.
bool GetPrimaryDisplayDevice(Platform::DISPLAY_DEVICEA* device)
{
    if (!device) {
        return false;
    }
    Platform::DISPLAY_DEVICEA candidate;
    for (DWORD i = 0; Platform::EnumDisplayDevicesA(nullptr, i, &candidate, 0); ++i) {
        *device = candidate;
        if (candidate.StateFlags & Platform::DISPLAY_DEVICE_PRIMARY_DEVICE) {
            return !candidate.DeviceID.empty();
        }
    }
    return false;
}

bool EnumDisplayAdapters(std::vector<AdapterEntry>& adapters)
{
    Platform::DISPLAY_DEVICEA device;
    for (DWORD i = 0; Platform::EnumDisplayDevicesA(nullptr, i, &device, 0); ++i) {
        if (device.StateFlags & (Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | Platform::DISPLAY_DEVICE_PRIMARY_DEVICE)) {
            // The ordinal is the Windows index, not the position in the list: if device 1 is
            // detached, the list can hold ordinals 0 and 2.
            adapters.push_back({i, device});
        }
    }
    return !adapters.empty();
}

bool GetPrimaryDriverVersion(std::string& version)
{
    if (!version.empty()) {
        return false;
    }
    Platform::DISPLAY_DEVICEA primary;
    GetPrimaryDisplayDevice(&primary);
    const std::string deviceId = Platform::ToUpperAscii(primary.DeviceID);
    OpenKey root(kClassRoot);
    if (!root.key) {
        return false;
    }
    std::vector<std::string> classes;
    EnumRegistrySubkeys(root.key, classes);
    for (const auto& className : classes) {
        OpenKey classKey(kClassRoot + className);
        if (!classKey.key) {
            continue;
        }
        std::vector<std::string> instances;
        EnumRegistrySubkeys(classKey.key, instances);
        for (const auto& instance : instances) {
            OpenKey instanceKey(kClassRoot + className + "\\" + instance);
            if (!instanceKey.key) {
                continue;
            }
            std::vector<std::string> values;
            EnumRegistryValueNames(instanceKey.key, values);
            for (const auto& value : values) {
                std::string matching;
                if (value != "MatchingDeviceId" || !ReadText(instanceKey.key, value, 255, &matching)) {
                    continue;
                }
                matching = Platform::ToUpperAscii(matching);
                std::string driverVersion;
                // Both ids are upper case by now, so the search ignores case:
                // PCI\VEN_8086&DEV_9A49 is found in the same id followed by &SUBSYS and more. An
                // empty matching id has to be ruled out first, because an empty text is found in
                // every string. An instance without a readable DriverVersion does not end the
                // search.
                if (!matching.empty() && deviceId.find(matching) != std::string::npos &&
                    ReadText(instanceKey.key, "DriverVersion", 255, &driverVersion)) {
                    version = driverVersion;
                    SetRuntimeString(4024, version.c_str());
                    return true;
                }
            }
        }
    }
    return false;
}

// With a null buffer or a size of 0 this just tells whether the EDID holds a serial number.
// Otherwise the text is cut to size - 1 characters and stays terminated: "ABCDE" in a buffer of 4
// becomes "ABC".
bool GetEdidSerialNumber(const BYTE* edid, char* buffer, std::size_t size)
{
    if (!edid) {
        return false;
    }
    std::string serial;
    if (!LumiraSDK::sEDID_V1::FromBytes({edid, LumiraSDK::sEDID_V1::kSize}).GetSerialNumber(serial)) {
        return false;
    }
    if (buffer && size > 0) {
        std::memset(buffer, 0, size);
        std::memcpy(buffer, serial.data(), std::min(serial.size(), size - 1));
    }
    return true;
}

bool GetEdidPanelCode(const BYTE* edid, char* buffer)
{
    if (!edid || !buffer) {
        return false;
    }
    const auto code = LumiraSDK::sEDID_V1::FromBytes({edid, LumiraSDK::sEDID_V1::kSize}).GetModelCode();
    // No size is passed, so the caller's buffer must have room for the whole code.
    std::memcpy(buffer, code.data(), code.size());
    return true;
}

int FormatSerialNumberId(const BYTE* edid, char* buffer, std::size_t size)
{
    if (!edid || !buffer || size == 0) {
        return 0;
    }
    // Three letters of five bits each, where 1 stands for A, then bytes 15 and 14 in hex. Bytes 04
    // 43 34 12 give w = 0x0443, the groups 1, 2 and 3, and the text ABC1234. The full id takes 8
    // bytes with its terminator; a smaller buffer gets a cut text.
    const unsigned w = (edid[12] << 8) | edid[13];
    const char letters[4] = {static_cast<char>(0x40 + ((w >> 10) & 31)), static_cast<char>(0x40 + ((w >> 5) & 31)),
                             static_cast<char>(0x40 + (w & 31)), 0};
    std::snprintf(buffer, size, "%s%02X%02X", letters, edid[15], edid[14]);
    return 0;
}

bool GetCpuGeneration(DWORD* generation)
{
    if (!generation) {
        return false;
    }
    const std::string brand = Platform::GetProcessorBrandString();
    const auto dash = brand.find('-');
    // Takes the two characters after the first dash, so "i7-12700" gives 12. Without a dash the
    // first two characters of the brand are used, and text that does not start with a digit
    // becomes 0.
    const std::string digits = dash == std::string::npos ? brand.substr(0, 2) : brand.substr(dash + 1, 2);
    *generation = static_cast<DWORD>(std::atoi(digits.c_str()));
    return true;
}

// Compares part by part as numbers, so 9 is lower than 10. A missing part counts as 0, which makes
// 1.2 and 1.2.0 equal, and equal versions answer false.
bool IsVersionLower(const std::string& first, const std::string& second)
{
    std::size_t i = 0, j = 0;
    while (i < first.size() || j < second.size()) {
        unsigned long long a = 0, b = 0;
        for (; i < first.size() && first[i] != '.'; ++i) {
            a = a * 10 + static_cast<unsigned long long>(first[i] - '0');
        }
        for (; j < second.size() && second[j] != '.'; ++j) {
            b = b * 10 + static_cast<unsigned long long>(second[j] - '0');
        }
        if (a != b) {
            return a < b;
        }
        if (i < first.size()) {
            ++i;
        }
        if (j < second.size()) {
            ++j;
        }
    }
    return false;
}
