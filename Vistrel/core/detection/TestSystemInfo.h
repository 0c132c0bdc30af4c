// What Vistrel offers on this computer: whether it is one of the product
// line's platforms, which display is the product's own panel and which
// monitor type that panel has. Every answer comes from adapter DeviceIDs, the
// displays and DDC plug-ins' records, two values under the application key,
// the BIOS feature-byte file and the test marker folder. A missing plug-in
// makes a test false, an index 0 and a type MonitorType::None; nothing throws.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/MonitorType.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDdc;
class IDisplay;
class IPlugin;
class IProduct;

// The displays and DDC plug-ins of the product, looked up by each caller.
struct DisplayProbe {
    IDisplay* display = nullptr;
    IDdc* ddc = nullptr;
    IPlugin* ddcPlugin = nullptr;
    std::int32_t index = -1;

    static DisplayProbe FromProduct(IProduct* product);
    bool DdcReady() const;
};

class TestSystemInfo {
public:
    // Values under the application key.
    static constexpr const char* SystemTypeValue = "System_Type";
    static constexpr const char* InternalUidValue = "Internal_UID";

    virtual ~TestSystemInfo() = default;

    // Whole computer.
    static bool IsTestMode();
    static std::string GetTestMarkerPath();
    // Looks for the test marker folder again and applies what it finds, so a
    // marker made or removed while the program runs counts from now on.
    static void LoadTestConfig();
    static bool IsSupportedPlatform();
    static bool ReadFeatureByte();
    static bool HasProductAdapter();
    static bool IsTazmirPlatform();
    static bool IsAllInOneDisplay();
    static bool HasType8Adapter();
    static bool IsTessupSystem();
    static bool HasMarloDisplay();
    static bool HasMatchingDisplay();
    static bool IsSecondAllInOneModel();
    // Finds and records the internal display, once per process.
    static void Initialize();

    // One display by index.
    static bool IsMarloDisplayAt(std::uint32_t index);
    static bool IsTazmirDisplayAt(std::uint32_t index);
    // Whether the DDC plug-in's model of that display is the Marlo monitor's.
    static bool IsMarloMonitorAt(std::uint32_t index);
    // The model test itself, on a monitor's capability model text.
    static bool IsMarloModel(std::string_view model);

    static bool IsProductDisplay(const DisplayProbe& probe, std::uint32_t index);
    static bool IsAllInOneDisplayAt(const DisplayProbe& probe, std::uint32_t index);
    static bool HasAllInOnePanel(const DisplayProbe& probe);
    static bool IsAllInOnePanel(const DisplayProbe& probe, const DisplayInfo& record);
    static std::uint32_t GetProductDisplayIndex(const DisplayProbe& probe);
    static std::uint32_t GetProductDisplayIndex();
    // The ids of the displays that pass the all-in-one panel test, in id
    // order; whether there is one.
    static bool GetProductDisplays(const DisplayProbe& probe, std::vector<std::uint32_t>& displays);
    static bool GetProductDisplays(std::vector<std::uint32_t>& displays);
    static bool IsSupportedPlatformDisplay(const DisplayProbe& probe, std::uint32_t index);
    static bool IsExcludedPlatformDisplay(const DisplayProbe& probe, std::uint32_t index);
    static bool IsProductAdapterDisplay(const DisplayProbe& probe, std::uint32_t index);
    static bool IsType3AdapterDisplay(const DisplayProbe& probe, std::uint32_t index);
    // Display 0 is the product display.
    static MonitorType GetMonitorType(const DisplayProbe& probe, std::uint32_t index);
    // The product display's type; a stored calibrated panel's type is kept without probing.
    static MonitorType GetActiveMonitorType(const DisplayProbe& probe);
    static void SetSystemType(MonitorType type);

    static bool IsInternalConnection(const DisplayInfo& record);
    // -1 without WMI brightness data, else whether its instance name holds "\<id>\".
    static std::int32_t MatchWmiBrightnessPanel(const std::string& hardwareId);
    static bool LoadStoredSystemInfo();
    static bool FindInternalDisplay(DisplayInfo& record);
    static void RecordInternalDisplay(const DisplayInfo& record);

    static MonitorType GetSystemTypeCache();
    static std::string GetInternalDisplayUid();

    // Forgets every process-wide answer (the test fixture, between tests).
    static void ResetForTest();
};

} // namespace Lumira
