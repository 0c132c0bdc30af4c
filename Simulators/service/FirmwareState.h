// The simulated machine's firmware as the WMI module sees it: BIOS WMI command
// buffers, and the BIOS settings behind the WMI classes of "ROOT\Norvik\Kelmivo"
// (enumerations, strings, passwords), and the Plug and Play devices of "ROOT\CIMV2"
// (class "Win32_PnPEntity", property "DeviceID"). Thread-safe.
//
// An enumeration's "Value" lists its choices joined by commas, the current one
// marked with a leading "*" ("Disable,*Enable"), unless a literal text is set for
// it (settings such as "Batt_LTemp" that report one flag per battery).
//
// BIOS WMI commands: a buffer is kept per (command, command type). Command 1 reads
// the buffer of (1, type); command 2 writes (1, type) with its input, so the next
// read returns it; any other command reads the buffer of (command, type). The
// answer is sized to the caller's return size (cut or zero-filled). A feature with
// no buffer answers kReturnCodeNotSupported. Features with rules of their own
// (FirmwareCommandType below):
//   BatteryInformation: input byte 0 selects the battery (0 the first)
//   BatteryInformation, LastHotKey, FeatureSupport, SmartAdapterStatus: read only
//       (a write answers kReturnCodeNotSupported)
//   PrivacyPanel: the write [state, adjustment] sets the state (0 keeps it) and
//       steps the visibility down (254) or up (255); the read is [state, visibility];
//       a change raises BIOS event 20 with state | visibility << 8
//   ChargingInformation: the write [flags, upper, lower, fast charge] sets the
//       flagged values (0x01, 0x02, 0x04) of the read [upper, lower, fast charge]
//
// What a machine keeps across a restart (buffers and setting values, not the
// passwords) reads and writes as JSON; an observer hears of every change.
#pragma once

#include "Simulators/service/SettingRefusals.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Simulators::Service {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::int32_t kBiosWmiRead = 1;
inline constexpr std::int32_t kBiosWmiWrite = 2;
inline constexpr std::int32_t kBiosWmiUsbTypeC = 0x2000B;

// The command types (firmware features) of the default machine. Unscoped inside
// its own namespace: requests carry any number, so the names convert to one.
namespace FirmwareCommandType {
enum Value : std::int32_t {
    UsbTypeCPorts = 0, // with kBiosWmiUsbTypeC
    BatteryInformation = 7,
    SingleScanCode = 9,
    LastHotKey = 10,
    FeatureSupport = 13,
    SmartAdapterStatus = 15,
    WarrantyDate = 16,
    BatteryChargeControl = 31,
    BatteryChargeControlOverride = 43,
    PeakShift = 54,
    BatterySwitchThreshold = 56,
    PrivacyPanel = 62,
    ChargingInformation = 75,
    IntelligentChargingWeek = 88,
    DeviceMode = 90,
    IntelligentHibernateWeek = 91,
};
} // namespace FirmwareCommandType
inline constexpr std::int32_t kReturnCodeSuccess = 0;
inline constexpr std::int32_t kReturnCodeNotSupported = 1;

// Status of a BIOS setting change.
enum class BiosSettingStatus : std::int32_t {
    Success = 0,
    NotSupported = 1,     // no such enumeration or string setting
    InvalidParameter = 2, // value not among the possible values, or too long
    AccessDenied = 3,     // a setup password is set and was not given
};

inline constexpr const char* kKelmivoNamespace = "ROOT\\Norvik\\Kelmivo";
inline constexpr const char* kEnumerationClass = "NorvikBIOS_BIOSEnumeration";
inline constexpr const char* kStringClass = "NorvikBIOS_BIOSString";
inline constexpr const char* kPasswordClass = "NorvikBIOS_BIOSPassword";
inline constexpr const char* kCimv2Namespace = "ROOT\\CIMV2";
inline constexpr const char* kPnpEntityClass = "Win32_PnPEntity";

struct BiosWmiResult {
    std::int32_t returnCode = kReturnCodeSuccess;
    Bytes returnData;
};

struct BiosWmiWrite {
    std::int32_t commandType = 0;
    Bytes input;
};

struct BiosEnumerationSetting {
    std::string name;
    std::string currentValue;
    std::vector<std::string> possibleValues;
    std::string defaultValue;
};

struct BiosStringSetting {
    std::string name;
    std::string value;
    std::string defaultValue;
    std::size_t maxLength = 64;
};

// One instance of a WMI class: its properties by name, in declaration order.
struct WmiObject {
    std::string className;
    nlohmann::ordered_json properties;
};

class FirmwareState {
public:
    // A small default machine: the features and settings the client reads.
    static FirmwareState Default();

    FirmwareState() = default;
    FirmwareState(const FirmwareState& other);
    FirmwareState& operator=(const FirmwareState& other);

    // --- BIOS WMI commands ---
    void SetBiosWmiBuffer(std::int32_t command, std::int32_t commandType, Bytes data);
    std::optional<Bytes> BiosWmiBuffer(std::int32_t command, std::int32_t commandType) const;
    BiosWmiResult ExecuteBiosWmiCommand(std::int32_t command, std::int32_t commandType,
                                        std::span<const std::uint8_t> input, std::int32_t returnDataSize);
    std::vector<BiosWmiWrite> Writes() const;
    // Battery `index` (0 the first) answers the battery-information read, which is read only.
    void SetBatteryInfo(std::uint8_t index, Bytes data);

    // --- BIOS settings ---
    // Replaces a setting of the same name.
    void AddEnumeration(BiosEnumerationSetting setting);
    void AddString(BiosStringSetting setting);
    // An empty password means "not set" (IsSet 0).
    void SetPassword(const std::string& name, std::string password);
    std::optional<std::string> SettingValue(const std::string& name) const;
    // The enumeration's "Value" becomes `text` as it stands.
    void SetEnumerationValueText(const std::string& name, std::string text);

    // --- Plug and Play devices (one "Win32_PnPEntity" per device id) ---
    void SetPnpDevices(std::vector<std::string> deviceIds);

    // Changes one setting. The setup password ("Setup Password"), when set, must be given.
    // A refused setting answers its code and keeps its value.
    BiosSettingStatus SetBiosSetting(const std::string& name, const std::string& value, const std::string& password);
    // From now on a change of the setting `name` is refused with `code` (not 0).
    void RefuseSetting(std::string name, std::int32_t code);
    void AllowSetting(const std::string& name);
    // Puts every setting back to its default value.
    BiosSettingStatus SetBiosSystemDefaults(const std::string& password);

    // --- WMI view (names compared without regard to case, as WMI does) ---
    bool HasWmiNamespace(const std::string& wmiNamespace) const;
    // Nullopt when the namespace or the class is unknown.
    std::optional<std::vector<WmiObject>> QueryClass(const std::string& wmiNamespace,
                                                     const std::string& wmiClass) const;

    // --- Kept across a restart ---
    nlohmann::json SavedState() const;
    // Takes what `saved` holds of this machine: buffers, and values of the
    // settings it knows (an enumeration only to one of its possible values).
    // False, nothing changed, for a text of another form.
    bool RestoreSavedState(const nlohmann::json& saved);

    // Called after every change, outside the firmware's lock. Copies keep none.
    void SetChangeObserver(std::function<void()> observer);
    // Receives the BIOS events the firmware raises, outside its lock.
    using EventSink = std::function<void(std::int32_t eventId, std::uint64_t eventData)>;
    void SetEventSink(EventSink sink);

private:
    bool SetupPasswordAccepts(const std::string& password) const; // caller holds mutex_
    BiosSettingStatus ApplyBiosSetting(const std::string& name, const std::string& value,
                                           const std::string& password);
    BiosWmiResult WriteFeatureLocked(std::int32_t commandType, std::span<const std::uint8_t> input,
                                     std::size_t size, std::optional<std::uint64_t>& event);
    void Changed(std::optional<std::uint64_t> privacyEvent = std::nullopt) const;

    mutable std::mutex mutex_;
    std::map<std::pair<std::int32_t, std::int32_t>, Bytes> buffers_;
    std::vector<BiosWmiWrite> writes_;
    std::vector<BiosEnumerationSetting> enumerations_;
    std::vector<BiosStringSetting> strings_;
    std::vector<std::pair<std::string, std::string>> passwords_; // name, secret
    std::map<std::uint8_t, Bytes> otherBatteries_;                // index 1 and above
    std::map<std::string, std::string> enumerationTexts_;         // literal "Value" texts
    std::vector<std::string> pnpDevices_;
    SettingRefusals refusals_;

    mutable std::mutex observerMutex_;
    std::function<void()> observer_;
    EventSink eventSink_;
};

} // namespace Simulators::Service
