// Small stateless helpers of the display layer: registry sub-key and value
// lists, the display-adapter list, the primary adapter's driver version, EDID
// texts, the processor generation and dotted-version comparison.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/display/DisplayDevices.h"

#include <string>
#include <vector>

struct AdapterEntry {
    DWORD ordinal = 0;
    Platform::DISPLAY_DEVICEA device;
};

void EnumRegistrySubkeys(HKEY key, std::vector<std::string>& names);
void EnumRegistryValueNames(HKEY key, std::vector<std::string>& names);
bool GetPrimaryDisplayDevice(Platform::DISPLAY_DEVICEA* device);
// Devices attached to the desktop or primary, in index order; whether any was found.
bool EnumDisplayAdapters(std::vector<AdapterEntry>& adapters);
// Fills an empty text from the display class keys; false when the text was
// given already or no class instance matches the primary adapter.
bool GetPrimaryDriverVersion(std::string& version);
bool GetEdidSerialNumber(const BYTE* edid, char* buffer, std::size_t size);
bool GetEdidPanelCode(const BYTE* edid, char* buffer /* 6 bytes */);
// Writes the id formed from EDID bytes 12-15 and answers 0, as its callers expect.
int FormatSerialNumberId(const BYTE* edid, char* buffer, std::size_t size);
bool GetCpuGeneration(DWORD* generation);
// True when the first dotted version is lower than the second.
bool IsVersionLower(const std::string& first, const std::string& second);
