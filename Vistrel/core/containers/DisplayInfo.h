// The description of one display, as the displays plug-in fills it. A plain
// record, copied by value.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Lumira {

struct DisplayInfo {
    // Size in bytes of this record, stamped at construction.
    std::uint32_t recordSize = sizeof(DisplayInfo);
    // (monitor number on its adapter << 16) ^ adapter number, both from 1.
    std::uint32_t displayId = 0;
    std::string adapterDescription;
    // The display device path used by the graphics calls.
    std::string adapterDeviceName;
    std::string adapterDeviceId;
    std::string monitorDeviceId;
    std::string manufacturer;
    // Three letters and the EDID product code in four hexadecimal digits.
    std::string productId;
    // The same text, set only when an EDID was read.
    std::string pnpId;
    std::string monitorName;
    std::string serial;
    std::uint64_t userData = 0;
    bool primary = false;
    bool active = false;
    // The display's source (adapterDeviceName) shows on two or more active
    // displays: one desktop screen cloned.
    bool inCloneGroup = false;
    // Digital interface type; -1 analogue, 0 without EDID.
    std::int32_t videoInput = 0;
    std::int32_t outputTechnology = -1;
    std::int32_t nativeWidth = 0;
    std::int32_t nativeHeight = 0;
    std::int32_t nativeRefresh = 0;
    // Ids of all active displays of the same source, in enumeration order;
    // empty outside a clone group. A screen record of GetScreens carries its
    // group's members here.
    std::list<std::uint32_t> cloneMembers;
    std::uint32_t stateFlags = 0;
};

// The text that names a display across runs: the model id (or "Plug & Play
// Display"), " (", the serial (or "00000000"), ")".
inline std::string DisplayUidOf(const DisplayInfo& record)
{
    return (record.productId.empty() ? std::string("Plug & Play Display") : record.productId) + " (" +
           (record.serial.empty() ? std::string("00000000") : record.serial) + ")";
}

} // namespace Lumira
