/*
 * Keeps two process-wide tables behind function-local statics, each with its own mutex. The gm
 * name list is filled once and shrinks as sources claim names, so two displays do not share a
 * file. The PNP code slots are rebuilt as a whole from the monitor enumeration and then read by
 * adapter digit. Readers get copies, so no reference into a table outlives its lock.
 */
#include "Vistrel/display/colorspace/ColorSpaceTables.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

struct GmNames {
    std::mutex mutex;
    std::vector<std::string> names;
};

GmNames& Names()
{
    static GmNames table;
    // The static initialiser runs once, so the reset is registered a single time however often
    // Names is called. The comma expression only supplies a value to store. The lambda needs no
    // capture because the table is static.
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(table.mutex);
        table.names.clear();
    }), true);
    (void)registered;
    return table;
}

struct PnpCodes {
    std::mutex mutex;
    std::array<std::string, kDisplayPnpCodeSlots> slots;
};

PnpCodes& Codes()
{
    static PnpCodes table;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(table.mutex);
        table.slots = {};
    }), true);
    (void)registered;
    return table;
}

// Panels whose slot a second monitor of a one-monitor desktop does not take over.
constexpr std::array<const char*, 4> kKnownPanels = {"NRV3610", "NRV3611", "NRV4123", "NRV4124"};

// Compares the first seven characters, so a longer code that begins with a panel id also counts.
// An empty slot is not a known panel.
bool IsKnownCode(const std::string& code)
{
    const std::string first = code.substr(0, 7);
    return !first.empty() &&
           std::any_of(kKnownPanels.begin(), kKnownPanels.end(), [&](const char* id) { return first == id; });
}

// The code between "MONITOR\" (or "Monitor\") and the next backslash, cut at "&".
std::optional<std::string> MonitorCode(const std::string& deviceId)
{
    auto tag = deviceId.find("MONITOR\\");
    if (tag == std::string::npos) {
        tag = deviceId.find("Monitor\\");
    }
    if (tag == std::string::npos) {
        return std::nullopt;
    }
    TraceMain(3, "setupDisplayPNPcodes() Tag found.");
    // Both spellings of the tag are 8 characters long. "MONITOR\ABC1234&X\0001" gives "ABC1234&X"
    // up to the next backslash and "ABC1234" after the cut; without an "&" the whole piece is
    // kept.
    const std::size_t start = tag + 8;
    const auto end = deviceId.find('\\', start);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    TraceMain(3, "setupDisplayPNPcodes() Terminator found.");
    std::string code = deviceId.substr(start, end - start);
    return code.substr(0, code.find('&'));
}

} // namespace

void BuildGmIniNameList()
{
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    // Runs for each new ColorSpaceDataSet, so names claimed by earlier displays must not come back
    // while others remain. Once all six are claimed, the next call brings all six back.
    if (table.names.empty()) {
        table.names = {"gm_1.ini", "gm_2.ini", "gm_3.ini", "gm_4.ini", "gm_5.ini", "gm_6.ini"};
    }
}

std::vector<std::string> UnclaimedGmIniNames()
{
    // The result is a snapshot: another source may claim one of these names right after the lock
    // is released. Whether a name was really obtained is told by ClaimGmIniName.
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    return table.names;
}

bool ClaimGmIniName(const std::string& name)
{
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    // Search and removal share one lock, so of two callers asking for the same name just one gets
    // true.
    const auto it = std::find(table.names.begin(), table.names.end(), name);
    if (it == table.names.end()) {
        return false;
    }
    table.names.erase(it);
    return true;
}

std::optional<std::string> ClaimFirstGmIniName()
{
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    if (table.names.empty()) {
        return std::nullopt;
    }
    std::string first = table.names.front();
    table.names.erase(table.names.begin());
    return first;
}

DWORD SetupDisplayPnpCodes()
{
    auto& table = Codes();
    // Held through the whole enumeration, so a reader sees either the old codes or the finished
    // new ones. The clearing below drops codes of monitors that are gone.
    std::lock_guard lock(table.mutex);
    table.slots = {};
    const int monitors = Platform::GetSystemMetrics(Platform::SM_CMONITORS);
    Platform::DISPLAY_DEVICEA adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
        Platform::DISPLAY_DEVICEA monitor;
        for (DWORD m = 0; Platform::EnumDisplayDevicesA(adapter.DeviceName.c_str(), m, &monitor, 0); ++m) {
            if ((monitor.StateFlags & Platform::DISPLAY_DEVICE_ACTIVE) == 0 ||
                (monitor.StateFlags & Platform::DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
                continue;
            }
            TraceMain(3, "setupDisplayPNPcodes() ACTIVE Monitor: %s, (%s)", adapter.DeviceName.c_str(),
                      monitor.DeviceID.c_str());
            const auto code = MonitorCode(monitor.DeviceID);
            if (!code) {
                continue;
            }
            // The slot is the last digit of the adapter name: "\\.\DISPLAY1" gives 1. A name that
            // is empty or ends in no digit goes to slot 0.
            const char last = adapter.DeviceName.empty() ? '\0' : adapter.DeviceName.back();
            const int digit = last >= '0' && last <= '9' ? last - '0' : 0;
            if (digit >= 5) {
                continue;
            }
            std::string& slot = table.slots[static_cast<std::size_t>(digit)];
            // Normally the last monitor enumerated for a digit wins the slot. This keeps a
            // built-in panel's code from being replaced when the desktop has one monitor; slot 0
            // is exempt and is overwritten.
            if (monitors == 1 && !slot.empty() && digit >= 1 && IsKnownCode(slot)) {
                continue;
            }
            slot = code->size() < 8 ? *code : "UNKNOWN";
            TraceMain(3, "setupDisplayPNPcodes() Add PNP code: %s, display: %d.", slot.c_str(), digit);
        }
    }
    return 0;
}

std::string DisplayPnpCode(int slot)
{
    if (slot < 0 || slot >= kDisplayPnpCodeSlots) {
        return {};
    }
    auto& table = Codes();
    std::lock_guard lock(table.mutex);
    return table.slots[static_cast<std::size_t>(slot)];
}

bool IsKnownPanel(int digit)
{
    if (digit < 1 || digit > 5) {
        return false;
    }
    auto& table = Codes();
    std::lock_guard lock(table.mutex);
    return IsKnownCode(table.slots[static_cast<std::size_t>(digit)]);
}
