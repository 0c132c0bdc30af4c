/*
 * Models a machine's firmware in memory: command buffers, BIOS settings, passwords and device ids,
 * read and changed through WMI-like calls. The data sits behind mutex_, the change observer and
 * event sink behind observerMutex_. Buffer writes and setting changes work under mutex_, release
 * it and then call Changed(), because an observer may come back for SavedState(), which takes the
 * same non-recursive mutex. Default() fills a machine through the public setters. SavedState() and
 * RestoreSavedState() turn buffers, batteries and setting values into JSON and back, leaving
 * passwords and the write log out.
 */
#include "Simulators/service/FirmwareState.h"

#include "Platform/core/Base64.h"
#include "Platform/core/Text.h"
#include "Platform/json/JsonRead.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Simulators::Service {

namespace {

bool SameSecret(const std::string& a, const std::string& b)
{
    // Length and content compared without an early exit.
    unsigned char diff = static_cast<unsigned char>(a.size() != b.size());
    // The loop runs over the longer string and pads the shorter with zeros, so neither index
    // leaves its string. Padding alone would make a secret equal to itself plus a trailing zero
    // byte; the size difference already in diff rules that out.
    std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

const char* kSetupPassword = "Setup Password";

namespace Type = FirmwareCommandType;

constexpr std::int32_t kPrivacyPanelEvent = 20;

// Consulted by WriteFeatureLocked() only: SetBiosWmiBuffer() and SetBatteryInfo() can still
// replace these buffers, which is how a reading changes that clients cannot write.
bool IsReadOnly(std::int32_t commandType)
{
    return commandType == Type::BatteryInformation || commandType == Type::LastHotKey ||
           commandType == Type::FeatureSupport || commandType == Type::SmartAdapterStatus;
}

// Stores the low byte first: 5700 is 0x1644, so 0x44 goes to offset and 0x16 to offset + 1. The
// caller must leave room for both, as nothing here grows the buffer.
void PutWord(Bytes& data, std::size_t offset, std::uint16_t value)
{
    data[offset] = static_cast<std::uint8_t>(value & 0xFF);
    data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutText(Bytes& data, std::size_t offset, std::string_view text)
{
    std::copy(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
}

// One battery: the 78-byte record, then the chemistry at 86-89. The firmware
// reports the words unscaled, the temperature in whole degrees Celsius.
Bytes DefaultBatteryInformation()
{
    Bytes data(128, 0);
    // Fourteen words fill bytes 0 to 27, so the first text can start at 28. A signed reader sees
    // 65036 as 65036 - 65536 = -500.
    const std::uint16_t words[] = {5700,  5420, 4100, 1,    87,   30, 12450,
                                   65036, 11550, 0x00C0, 4150, 4148, 4152, 0};
    for (std::size_t i = 0; i < std::size(words); ++i)
        PutWord(data, 2 * i, words[i]);
    // Each text ends before the next field: 14 characters from 28 end at 41, 7 from 44 end at 50,
    // and 16 from 62 end at 77, the last byte of the 78-byte record.
    PutText(data, 28, "SN4C7A21190034");
    PutText(data, 44, "03K-VTR");
    PutText(data, 62, "CT0123456789ABCD");
    PutText(data, 86, "LION");
    return data;
}

// A literal text wins and is returned as it stands. The lookup uses the setting's exact spelling,
// so a text stored under another case has no effect.
std::string EnumerationValueText(const BiosEnumerationSetting& setting,
                                 const std::map<std::string, std::string>& literalTexts)
{
    const auto literal = literalTexts.find(setting.name);
    if (literal != literalTexts.end())
        return literal->second;
    std::string text;
    for (const auto& choice : setting.possibleValues) {
        if (!text.empty())
            text += ',';
        // With the choices Disable and Enable and Disable current, this builds "*Disable,Enable".
        // A current value outside the choices leaves no star.
        text += (choice == setting.currentValue ? "*" : "") + choice;
    }
    return text;
}

// JSON object keys are strings, so the pair is joined: (1, 7) becomes "1:7", and the USB Type-C
// command 0x2000B with type 0 becomes "131083:0". RestoreSavedState() parses this form back.
std::string BufferKey(std::int32_t command, std::int32_t commandType)
{
    return std::to_string(command) + ":" + std::to_string(commandType);
}

} // namespace

// The members start empty and the assignment fills them, so both ways of copying share one list of
// fields. A new data member must be added there.
FirmwareState::FirmwareState(const FirmwareState& other)
{
    *this = other;
}

FirmwareState& FirmwareState::operator=(const FirmwareState& other)
{
    // Locking one mutex twice through a scoped_lock is undefined, so self-assignment leaves first.
    if (this == &other)
        return *this;
    // Takes both mutexes with deadlock avoidance, so two threads assigning a = b and b = a cannot
    // block each other. observer_ and eventSink_ are left out: the target keeps its own, and
    // Changed() is not called.
    std::scoped_lock lock(mutex_, other.mutex_);
    buffers_ = other.buffers_;
    writes_ = other.writes_;
    enumerations_ = other.enumerations_;
    strings_ = other.strings_;
    passwords_ = other.passwords_;
    otherBatteries_ = other.otherBatteries_;
    enumerationTexts_ = other.enumerationTexts_;
    pnpDevices_ = other.pnpDevices_;
    refusals_ = other.refusals_;
    return *this;
}

FirmwareState FirmwareState::Default()
{
    FirmwareState state;
    Bytes features(128, 0);
    features[1] = 0x10; // warranty years kept with four digits
    features[3] = 0x01; // power control 2
    features[4] = 0xE0; // intelligent charging, system control (device modes), intelligent hibernate
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::FeatureSupport, features);
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::BatteryInformation, DefaultBatteryInformation());
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::SingleScanCode, Bytes{0xE0, 0, 0, 0});
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::LastHotKey, Bytes{0x1E, 0, 1, 0});
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::SmartAdapterStatus, Bytes{0x01, 0, 0, 0});
    Bytes warranty(128, 0);
    const std::string date = "20271231";
    std::copy(date.begin(), date.end(), warranty.begin());
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::WarrantyDate, warranty);
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::BatteryChargeControl, Bytes(4, 0));
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::BatteryChargeControlOverride, Bytes(4, 0));
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::PeakShift, Bytes(128, 0xFF)); // every window unused
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::BatterySwitchThreshold, Bytes{0x50, 0, 0, 0}); // 80
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::PrivacyPanel, Bytes{255, 100, 0, 0}); // off, full visibility
    // Limits 100 and 20, no fast charge.
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::ChargingInformation, Bytes{100, 20, 0});
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::IntelligentChargingWeek, Bytes(128, 0xFF));
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::DeviceMode, Bytes{0});
    state.SetBiosWmiBuffer(kBiosWmiRead, Type::IntelligentHibernateWeek, Bytes(128, 0xFF));
    // Two USB Type-C ports of 7 bytes: capabilities, power (bytes 4 and 5), lanes.
    Bytes usbTypeC(128, 0);
    // Two header bytes, the port count 2 and the port size 7, then 2 * 7 bytes of ports: 16 in
    // all, and the rest of the buffer stays zero.
    const Bytes ports{2, 7, 0x19, 0, 0, 0, 0x2C, 0x01, 0x02, 0x21, 0, 0, 0, 0xF4, 0x01, 0x01};
    std::copy(ports.begin(), ports.end(), usbTypeC.begin());
    state.SetBiosWmiBuffer(kBiosWmiUsbTypeC, Type::UsbTypeCPorts, usbTypeC);

    state.AddEnumeration({"Battery Health Manager",
                          "Let Norvik manage my battery charging",
                          {"Maximize my battery health", "Let Norvik manage my battery charging"},
                          "Let Norvik manage my battery charging"});
    state.AddEnumeration({"Fast Charge", "Disable", {"Disable", "Enable"}, "Disable"});
    state.AddEnumeration({"Power Control", "Enable", {"Disable", "Enable"}, "Enable"});
    state.AddEnumeration({"Adaptive Battery Optimizer", "Enable", {"Disable", "Enable"}, "Enable"});
    state.AddEnumeration({"Adaptive Battery Optimizer Status",
                          "Not Activated",
                          {"Activated", "Not Activated"},
                          "Not Activated"});
    state.AddEnumeration({"Battery Care Function", "100", {"100", "80", "50"}, "100"});
    state.AddEnumeration({"Batt_LTemp", "", {""}, ""});
    state.SetEnumerationValueText("Batt_LTemp", "Battery0 00");
    // One control-method battery among the machine's devices.
    state.SetPnpDevices({"ACPI\\PNP0C0A\\1", "ACPI\\ACPI0003\\2", "ACPI\\PNP0C0D\\2"});
    state.AddString({"System Board ID", "7D4B", "7D4B"});
    state.AddString({"Feature Byte", "r43J", "r43J"});
    state.SetPassword(kSetupPassword, "");
    return state;
}

// Creates the buffer or replaces it whole. Putting one under kBiosWmiRead is what makes a feature
// exist for commands 1 and 2, which otherwise answer kReturnCodeNotSupported.
void FirmwareState::SetBiosWmiBuffer(std::int32_t command, std::int32_t commandType, Bytes data)
{
    {
        std::lock_guard lock(mutex_);
        buffers_[{command, commandType}] = std::move(data);
    }
    Changed();
}

std::optional<Bytes> FirmwareState::BiosWmiBuffer(std::int32_t command, std::int32_t commandType) const
{
    std::lock_guard lock(mutex_);
    auto it = buffers_.find({command, commandType});
    if (it == buffers_.end())
        return std::nullopt;
    return it->second;
}

BiosWmiResult FirmwareState::ExecuteBiosWmiCommand(std::int32_t command, std::int32_t commandType,
                                                   std::span<const std::uint8_t> input, std::int32_t returnDataSize)
{
    // A zero or negative size asks for no data. Casting a negative number to size_t would instead
    // ask for a huge buffer.
    const std::size_t size = returnDataSize > 0 ? static_cast<std::size_t>(returnDataSize) : 0;
    if (command == kBiosWmiWrite) {
        std::optional<std::uint64_t> event;
        BiosWmiResult result;
        {
            std::lock_guard lock(mutex_);
            result = WriteFeatureLocked(commandType, input, size, event);
        }
        if (result.returnCode == kReturnCodeSuccess)
            Changed(event);
        return result;
    }
    std::lock_guard lock(mutex_);
    const Bytes* data = nullptr;
    // Batteries from index 1 on live in their own map. Input byte 0, or no input at all, takes the
    // other branch to the plain buffer of the first battery.
    if (command == kBiosWmiRead && commandType == Type::BatteryInformation && !input.empty() && input[0] != 0) {
        auto battery = otherBatteries_.find(input[0]);
        data = battery == otherBatteries_.end() ? nullptr : &battery->second;
    } else {
        auto it = buffers_.find({command, commandType});
        data = it == buffers_.end() ? nullptr : &it->second;
    }
    if (!data)
        return {kReturnCodeNotSupported, Bytes(size, 0)};
    // Works on a copy, so sizing the answer leaves the stored buffer alone: a 4-byte read of the
    // default warranty date gets "2027", and a read longer than the buffer gets zeros at the end.
    Bytes answer = *data;
    answer.resize(size, 0);
    return {kReturnCodeSuccess, std::move(answer)};
}

BiosWmiResult FirmwareState::WriteFeatureLocked(std::int32_t commandType, std::span<const std::uint8_t> input,
                                                std::size_t size, std::optional<std::uint64_t>& event)
{
    // Writes land in the buffer that command 1 reads. It must exist already, so a write cannot add
    // a feature.
    auto it = buffers_.find({kBiosWmiRead, commandType});
    if (it == buffers_.end() || IsReadOnly(commandType))
        return {kReturnCodeNotSupported, Bytes(size, 0)};
    Bytes& data = it->second;
    if (commandType == Type::ChargingInformation) {
        if (input.size() < 4)
            return {kReturnCodeNotSupported, Bytes(size, 0)};
        data.resize(std::max<std::size_t>(data.size(), 3), 0);
        // Each flag guards one value. From {100, 20, 0}, the input {0x05, 90, 10, 1} gives {90,
        // 20, 1}: bit 0x02 is clear, so the 10 is ignored.
        if (input[0] & 0x01)
            data[0] = input[1];
        if (input[0] & 0x02)
            data[1] = input[2];
        if (input[0] & 0x04)
            data[2] = input[3];
    } else if (commandType == Type::PrivacyPanel) {
        if (input.size() < 2)
            return {kReturnCodeNotSupported, Bytes(size, 0)};
        data.resize(std::max<std::size_t>(data.size(), 4), 0);
        if (input[0] != 0)
            data[0] = input[0];
        // Steps stop at 0 and 255 instead of wrapping round the byte. Any other adjustment leaves
        // the visibility as it is.
        if (input[1] == 254 && data[1] > 0)
            --data[1];
        if (input[1] == 255 && data[1] < 255)
            ++data[1];
        // Set for every accepted panel write, even one that left both bytes the same. From {255,
        // 100}, the input {0, 254} gives {255, 99} and event data 255 + 99 * 256 = 25599.
        event = static_cast<std::uint64_t>(data[0]) | (static_cast<std::uint64_t>(data[1]) << 8);
    } else {
        // The input replaces the whole buffer, length included. An empty input leaves an empty
        // buffer, which still counts as present and reads back as zeros.
        data.assign(input.begin(), input.end());
    }
    // Only accepted writes are logged, with the input as sent and not the merged result.
    writes_.push_back({commandType, Bytes(input.begin(), input.end())});
    return {kReturnCodeSuccess, Bytes(size, 0)};
}

void FirmwareState::SetBatteryInfo(std::uint8_t index, Bytes data)
{
    {
        std::lock_guard lock(mutex_);
        // Keeps index 0 out of otherBatteries_: ExecuteBiosWmiCommand() looks there only for a
        // nonzero index, and RestoreSavedState() rejects a battery 0.
        if (index == 0)
            buffers_[{kBiosWmiRead, Type::BatteryInformation}] = std::move(data);
        else
            otherBatteries_[index] = std::move(data);
    }
    Changed();
}

std::vector<BiosWmiWrite> FirmwareState::Writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void FirmwareState::AddEnumeration(BiosEnumerationSetting setting)
{
    std::lock_guard lock(mutex_);
    for (auto& existing : enumerations_) {
        if (existing.name == setting.name) {
            existing = std::move(setting);
            return;
        }
    }
    enumerations_.push_back(std::move(setting));
}

void FirmwareState::AddString(BiosStringSetting setting)
{
    std::lock_guard lock(mutex_);
    strings_.push_back(std::move(setting));
}

void FirmwareState::SetPassword(const std::string& name, std::string password)
{
    std::lock_guard lock(mutex_);
    for (auto& [existing, secret] : passwords_) {
        if (existing == name) {
            secret = std::move(password);
            return;
        }
    }
    passwords_.emplace_back(name, std::move(password));
}

// Enumerations are searched before strings, as in ApplyBiosSetting(), so a name found in both
// means the enumeration.
std::optional<std::string> FirmwareState::SettingValue(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    for (const auto& e : enumerations_) {
        if (Platform::EqualsIgnoreCase(e.name, name))
            return e.currentValue;
    }
    for (const auto& s : strings_) {
        if (Platform::EqualsIgnoreCase(s.name, name))
            return s.value;
    }
    return std::nullopt;
}

void FirmwareState::SetEnumerationValueText(const std::string& name, std::string text)
{
    std::lock_guard lock(mutex_);
    enumerationTexts_[name] = std::move(text);
}

void FirmwareState::SetPnpDevices(std::vector<std::string> deviceIds)
{
    std::lock_guard lock(mutex_);
    pnpDevices_ = std::move(deviceIds);
}

// Takes no lock, since its callers already hold the non-recursive mutex_. Passwords under other
// names play no part, and while no setup password is stored every input is accepted.
bool FirmwareState::SetupPasswordAccepts(const std::string& password) const
{
    for (const auto& [name, secret] : passwords_) {
        if (name == kSetupPassword && !secret.empty())
            return SameSecret(secret, password);
    }
    return true;
}

BiosSettingStatus FirmwareState::SetBiosSetting(const std::string& name, const std::string& value,
                                                const std::string& password)
{
    const BiosSettingStatus status = ApplyBiosSetting(name, value, password);
    if (status == BiosSettingStatus::Success)
        Changed();
    return status;
}

// The order of checks decides the answer: an unknown name comes first, then the password, then a
// refusal, then the value. A wrong password therefore hides both a refusal and a bad value.
BiosSettingStatus FirmwareState::ApplyBiosSetting(const std::string& name, const std::string& value,
                                                      const std::string& password)
{
    std::lock_guard lock(mutex_);
    auto enumeration = std::find_if(enumerations_.begin(), enumerations_.end(),
                                    [&](const auto& e) { return Platform::EqualsIgnoreCase(e.name, name); });
    auto text = std::find_if(strings_.begin(), strings_.end(),
                             [&](const auto& s) { return Platform::EqualsIgnoreCase(s.name, name); });
    if (enumeration == enumerations_.end() && text == strings_.end())
        return BiosSettingStatus::NotSupported;
    if (!SetupPasswordAccepts(password))
        return BiosSettingStatus::AccessDenied;
    // BiosSettingStatus has a fixed underlying type, so a code without a named enumerator still
    // casts to a valid value and reaches the caller unchanged.
    if (const auto refused = refusals_.CodeFor(name))
        return static_cast<BiosSettingStatus>(*refused);
    if (enumeration != enumerations_.end()) {
        const auto& allowed = enumeration->possibleValues;
        // Names match in any case but values must match exactly: "fast charge" with "enable" finds
        // the setting and answers InvalidParameter.
        if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
            return BiosSettingStatus::InvalidParameter;
        enumeration->currentValue = value;
        return BiosSettingStatus::Success;
    }
    if (value.size() > text->maxLength)
        return BiosSettingStatus::InvalidParameter;
    text->value = value;
    return BiosSettingStatus::Success;
}

void FirmwareState::RefuseSetting(std::string name, std::int32_t code)
{
    std::lock_guard lock(mutex_);
    refusals_.Refuse(std::move(name), code);
}

void FirmwareState::AllowSetting(const std::string& name)
{
    std::lock_guard lock(mutex_);
    refusals_.Allow(name);
}

BiosSettingStatus FirmwareState::SetBiosSystemDefaults(const std::string& password)
{
    {
        std::lock_guard lock(mutex_);
        if (!SetupPasswordAccepts(password))
            return BiosSettingStatus::AccessDenied;
        // Resets enumerations and strings alone; passwords, buffers and literal texts stay.
        for (auto& e : enumerations_)
            e.currentValue = e.defaultValue;
        for (auto& s : strings_)
            s.value = s.defaultValue;
    }
    Changed();
    return BiosSettingStatus::Success;
}

bool FirmwareState::HasWmiNamespace(const std::string& wmiNamespace) const
{
    return Platform::EqualsIgnoreCase(wmiNamespace, kKelmivoNamespace) ||
           Platform::EqualsIgnoreCase(wmiNamespace, kCimv2Namespace);
}

std::optional<std::vector<WmiObject>> FirmwareState::QueryClass(const std::string& wmiNamespace,
                                                                const std::string& wmiClass) const
{
    if (!HasWmiNamespace(wmiNamespace))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    // A known class without instances gives an empty list, not nullopt.
    std::vector<WmiObject> objects;
    if (Platform::EqualsIgnoreCase(wmiNamespace, kCimv2Namespace)) {
        if (!Platform::EqualsIgnoreCase(wmiClass, kPnpEntityClass))
            return std::nullopt;
        for (const auto& id : pnpDevices_) {
            nlohmann::ordered_json p;
            p["DeviceID"] = id;
            objects.push_back({kPnpEntityClass, std::move(p)});
        }
        return objects;
    }
    if (Platform::EqualsIgnoreCase(wmiClass, kEnumerationClass)) {
        for (const auto& e : enumerations_) {
            nlohmann::ordered_json p;
            p["Name"] = e.name;
            p["CurrentValue"] = e.currentValue;
            p["PossibleValues"] = e.possibleValues;
            p["Value"] = EnumerationValueText(e, enumerationTexts_);
            objects.push_back({kEnumerationClass, std::move(p)});
        }
        return objects;
    }
    if (Platform::EqualsIgnoreCase(wmiClass, kStringClass)) {
        for (const auto& s : strings_) {
            nlohmann::ordered_json p;
            p["Name"] = s.name;
            p["Value"] = s.value;
            objects.push_back({kStringClass, std::move(p)});
        }
        return objects;
    }
    if (Platform::EqualsIgnoreCase(wmiClass, kPasswordClass)) {
        for (const auto& [name, secret] : passwords_) {
            nlohmann::ordered_json p;
            p["Name"] = name;
            // Tells only whether a secret is stored; the secret itself never enters the object.
            p["IsSet"] = secret.empty() ? 0 : 1;
            objects.push_back({kPasswordClass, std::move(p)});
        }
        return objects;
    }
    return std::nullopt;
}

nlohmann::json FirmwareState::SavedState() const
{
    std::lock_guard lock(mutex_);
    nlohmann::json buffers = nlohmann::json::object();
    for (const auto& [key, data] : buffers_)
        buffers[BufferKey(key.first, key.second)] = Platform::Base64Encode(data);
    nlohmann::json batteries = nlohmann::json::object();
    for (const auto& [index, data] : otherBatteries_)
        batteries[std::to_string(index)] = Platform::Base64Encode(data);
    nlohmann::json settings = nlohmann::json::object();
    for (const auto& e : enumerations_)
        settings[e.name] = e.currentValue;
    for (const auto& t : strings_)
        settings[t.name] = t.value;
    return {{"version", 1}, {"buffers", buffers}, {"batteries", batteries}, {"settings", settings}};
}

bool FirmwareState::RestoreSavedState(const nlohmann::json& saved)
{
    if (Platform::JsonMemberAs<int>(saved, "version") != 1)
        return false;
    const auto* buffers = Platform::JsonMember(saved, "buffers");
    const auto* batteries = Platform::JsonMember(saved, "batteries");
    const auto* settings = Platform::JsonMember(saved, "settings");
    if (!buffers || !buffers->is_object() || !batteries || !batteries->is_object() || !settings ||
        !settings->is_object())
        return false;

    // Read everything first, so that a bad entry changes nothing.
    std::map<std::pair<std::int32_t, std::int32_t>, Bytes> restoredBuffers;
    for (const auto& [key, value] : buffers->items()) {
        std::int32_t command = 0, commandType = 0;
        char colon = 0;
        std::istringstream in(key);
        const auto text = Platform::JsonAs<std::string>(value);
        // The whole key must be used up: "1:7" passes, "1:7x" fails because input remains, and a
        // number too large for 32 bits fails the extraction.
        if (!(in >> command >> colon >> commandType) || colon != ':' || !in.eof() || !text)
            return false;
        auto data = Platform::Base64Decode(*text);
        if (!data)
            return false;
        restoredBuffers[{command, commandType}] = std::move(*data);
    }
    std::map<std::uint8_t, Bytes> restoredBatteries;
    for (const auto& [key, value] : batteries->items()) {
        const auto text = Platform::JsonAs<std::string>(value);
        // At most three digits reach std::stoi, so it cannot throw. "300" passes here and is
        // caught by the range check below.
        if (key.empty() || key.size() > 3 || !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) || !text)
            return false;
        const int index = std::stoi(key);
        auto data = Platform::Base64Decode(*text);
        if (index < 1 || index > 255 || !data)
            return false;
        restoredBatteries[static_cast<std::uint8_t>(index)] = std::move(*data);
    }
    {
        std::lock_guard lock(mutex_);
        // Buffers and batteries are replaced whole, so one missing from the saved text is gone
        // afterwards. Settings are merged instead: an unknown name, or a value that is not
        // allowed, is skipped and the current value stays.
        buffers_ = std::move(restoredBuffers);
        otherBatteries_ = std::move(restoredBatteries);
        for (auto& e : enumerations_) {
            const auto text = Platform::JsonMemberAs<std::string>(*settings, e.name);
            if (text && std::find(e.possibleValues.begin(), e.possibleValues.end(), *text) != e.possibleValues.end())
                e.currentValue = *text;
        }
        for (auto& t : strings_) {
            auto text = Platform::JsonMemberAs<std::string>(*settings, t.name);
            if (text && text->size() <= t.maxLength)
                t.value = std::move(*text);
        }
    }
    return true;
}

void FirmwareState::SetChangeObserver(std::function<void()> observer)
{
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
}

void FirmwareState::SetEventSink(EventSink sink)
{
    std::lock_guard lock(observerMutex_);
    eventSink_ = std::move(sink);
}

void FirmwareState::Changed(std::optional<std::uint64_t> privacyEvent) const
{
    // Copies are taken so that the callbacks run without observerMutex_; one may then call
    // SetChangeObserver() itself. It also means a callback can still run just after it was
    // replaced, so it must not rely on being unset.
    std::function<void()> observer;
    EventSink sink;
    {
        std::lock_guard lock(observerMutex_);
        observer = observer_;
        sink = eventSink_;
    }
    if (observer)
        observer();
    if (privacyEvent && sink)
        sink(kPrivacyPanelEvent, *privacyEvent);
}

} // namespace Simulators::Service
