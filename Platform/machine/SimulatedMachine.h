// The one simulated machine behind every display road: graphics adapters, their
// outputs (sources \\.\DISPLAYn) and the monitors on them, plus the few machine
// facts other stand-ins read (OS version, board product, CPU brand). The
// stand-ins serve it; Simulators/machine/ builds machines for tests and lays
// one out for `make run`.
// Described by <root>/machine.json; unknown keys are ignored so later fixtures
// can grow it.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/machine/MachineDdc.h"
#include "Platform/machine/MachineAudio.h"
#include "Platform/machine/MachinePower.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

inline constexpr const char* kMonitorClassGuid = "{4d36e96e-e325-11ce-bfc1-08002be10318}";
inline constexpr const char* kDisplayClassGuid = "{4d36e968-e325-11ce-bfc1-08002be10318}";
inline constexpr const char* kMonitorInterfaceGuid = "{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

struct MachineMonitor {
    std::string id;                           // fixture key, e.g. "internal"
    std::string name = "Generic PnP Monitor"; // the display device's DeviceString
    std::string model;                        // the EDID's monitor name
    std::string pnpId = "NVK";                // EDID manufacturer id
    std::uint16_t productCode = 0;
    std::uint32_t serialNumber = 0;
    std::string instanceId;                   // PnP instance under Enum\DISPLAY\<hardware id>
    std::string driverIndex = "0000";         // instance of the monitor class key
    std::string containerId;                  // braced GUID of its device container; empty: none reported
    bool active = true;                       // DISPLAY_DEVICE_ACTIVE
    bool attached = true;                     // DISPLAY_DEVICE_ATTACHED
    bool internal = false;                    // the built-in panel
    bool hdr = false;                         // shows high-dynamic-range content
    std::string defaultProfile;               // file name of the default colour profile; empty: none
    int bitsPerColor = 8;
    int widthPx = 1920;
    int heightPx = 1080;
    int refreshHz = 60;
    int widthCm = 34;
    int heightCm = 19;
    int connector = -1;                       // the adapter's output bit it hangs on; -1: its place on the adapter
    std::vector<std::uint8_t> edid;           // built from the fields above when a fixture gives none; empty
                                              // (fixture "edid": null) for a monitor that has none
    MachineDdc ddc;                           // silent unless the fixture says otherwise

    std::string HardwareId() const;           // "NVK4E21": manufacturer id and product code
    std::string DriverKey() const;            // "{4d36e96e-...}\0001"
    std::string DeviceId() const;             // "MONITOR\NVK4E21\{4d36e96e-...}\0001"
    std::string DeviceInterfaceName() const;  // "\\?\DISPLAY#NVK4E21#<instance>#{e6f07b5f-...}"
    std::string DeviceKey() const;            // the monitor class key in the registry's kernel form

    friend bool operator==(const MachineMonitor&, const MachineMonitor&) = default;
};

// Rebuilds the monitor's EDID from its identity fields (a fixture without one,
// or a test that changed them).
void RebuildEdid(MachineMonitor& monitor);

// One block of an output's colour pipeline as the Intel control library
// reports it: type 1 = 1D LUT, 2 = 3D LUT, 3 = 3x3 matrix, 4 = 3x3 matrix with
// offsets; `samples` per channel of a LUT (ignored for matrices).
struct MachinePipelineBlock {
    int type = 1;
    std::uint32_t samples = 0;

    friend bool operator==(const MachinePipelineBlock&, const MachinePipelineBlock&) = default;
};

// One display mode a source offers, in the monitor's own orientation.
struct MachineMode {
    int width = 0;
    int height = 0;
    int refreshHz = 0;

    friend bool operator==(const MachineMode&, const MachineMode&) = default;
};

struct MachineOutput {
    std::string deviceName;                   // "\\.\DISPLAY1"
    bool attachedToDesktop = true;
    bool mirroring = false;                   // DISPLAY_DEVICE_MIRRORING_DRIVER
    bool primary = false;
    bool remote = false;                      // a remote-session source (DISPLAY_DEVICE_REMOTE)
    RECT desktop{};                           // desktop coordinates of the source
    int rotation = 1;                         // 1 identity, 2 = 90, 3 = 180, 4 = 270 degrees
    std::vector<MachineMonitor> monitors;     // usually none or one
    std::vector<MachinePipelineBlock> colorPipeline; // in pipeline order; none when the fixture gives none
    std::vector<MachineMode> modes;           // none: only the current mode is offered

    friend bool operator==(const MachineOutput&, const MachineOutput&) = default;
};

struct MachineAdapter {
    std::string id;                           // fixture key, e.g. "igpu"
    std::string description;                  // DeviceString and the DXGI description
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint32_t subSysId = 0;               // subsystem id << 16 | subsystem vendor id
    std::uint32_t revision = 0;
    std::string pnpDeviceId;                  // when empty: built from the ids
    std::string matchingDeviceId;             // the driver's matching id; when empty: the device id less its revision
    std::uint32_t luidLow = 0;
    std::int32_t luidHigh = 0;
    std::uint64_t dedicatedVideoMemory = 0;
    std::uint64_t dedicatedSystemMemory = 0;
    std::uint64_t sharedSystemMemory = 0;
    bool software = false;                    // a render-only adapter: DXGI lists it, display devices do not
    std::string driverVersion;                // also the driver key's "Ver"
    std::string releaseVersion;               // the driver key's "ReleaseVersion"; empty: none
    std::string driverDate;                   // the driver key's "DriverDate", "6-14-2023"; empty: none
    std::vector<std::string> installedDisplayDrivers; // "Settings" "InstalledDisplayDrivers"; none: no value
    std::string driverIndex;                  // instance of the display class key, "0000"; empty: no driver key
    std::string videoKey;                     // the adapter's key name under Control\Video, "{guid}"
    std::vector<MachineOutput> outputs;

    std::string DeviceId() const;             // "PCI\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01"
    std::string MatchingDeviceId() const;
    // "{4d36e968-...}\0000"; empty without a driver index.
    std::string DriverKey() const;
    // The source's key, "\Registry\Machine\System\CurrentControlSet\Control\Video\{guid}\0000" for the first.
    std::string DeviceKey(std::size_t outputIndex = 0) const;
    // The monitor's connector: its own when the fixture gives one, else its
    // place among the monitors of all the adapter's outputs.
    int ConnectorOf(std::size_t outputIndex, std::size_t monitorIndex) const;

    friend bool operator==(const MachineAdapter&, const MachineAdapter&) = default;
};

struct MachineOsVersion {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 22631;
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;

    friend bool operator==(const MachineOsVersion&, const MachineOsVersion&) = default;
};

class SimulatedMachine {
public:
    std::vector<MachineAdapter> adapters;
    MachineOsVersion os;
    std::optional<std::string> baseBoardProduct; // none: the firmware reports no board product
    std::string cpuBrand;
    MachinePower power;
    std::vector<MachineAudioEndpoint> audioEndpoints;

    // Two adapters, each with one monitor: an integrated adapter with the
    // built-in panel (primary) and a discrete adapter with an external monitor,
    // plus the render-only adapter that DXGI lists.
    static SimulatedMachine Default();
    // No adapters and no board product: a machine without evidence.
    static SimulatedMachine Empty();

    // nullopt and `error` set for JSON that does not describe a machine.
    [[nodiscard]] static std::optional<SimulatedMachine> FromJson(const nlohmann::json& json,
                                                                  std::string* error = nullptr);
    nlohmann::json ToJson() const;
    [[nodiscard]] static std::optional<SimulatedMachine> Load(const std::filesystem::path& file,
                                                              std::string* error = nullptr);
    // Written to a temporary file and renamed.
    [[nodiscard]] bool Save(const std::filesystem::path& file) const;

    // Lookups; nullptr when there is none.
    const MachineAdapter* FindAdapter(std::string_view id) const;
    const MachineOutput* FindOutput(std::string_view deviceName) const; // exact, case-sensitive
    const MachineMonitor* FindMonitor(std::string_view id) const;
    MachineAdapter* FindAdapter(std::string_view id);
    MachineOutput* FindOutput(std::string_view deviceName);
    MachineMonitor* FindMonitor(std::string_view id);

    friend bool operator==(const SimulatedMachine&, const SimulatedMachine&) = default;
};

} // namespace Platform
