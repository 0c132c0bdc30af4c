#include "Simulators/service/FirmwareState.h"

#include "Platform/core/Text.h"

#include <algorithm>

namespace Simulators::Service {

namespace {

bool SameSecret(const std::string& a, const std::string& b)
{
    // Length and content compared without an early exit.
    unsigned char diff = static_cast<unsigned char>(a.size() != b.size());
    std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

const char* kSetupPassword = "Setup Password";

} // namespace

FirmwareState::FirmwareState(const FirmwareState& other)
{
    *this = other;
}

FirmwareState& FirmwareState::operator=(const FirmwareState& other)
{
    if (this == &other)
        return *this;
    std::scoped_lock lock(mutex_, other.mutex_);
    buffers_ = other.buffers_;
    writes_ = other.writes_;
    enumerations_ = other.enumerations_;
    strings_ = other.strings_;
    passwords_ = other.passwords_;
    return *this;
}

FirmwareState FirmwareState::Default()
{
    FirmwareState state;
    // Power-control features (reads of command 1 by type).
    state.SetBiosWmiBuffer(kBiosWmiRead, 13, Bytes(128, 0));       // feature support
    state.SetBiosWmiBuffer(kBiosWmiRead, 54, Bytes(128, 0xFF));    // peak shift: every window unused
    state.SetBiosWmiBuffer(kBiosWmiRead, 56, Bytes{0x50, 0, 0, 0}); // battery switch threshold 80
    state.SetBiosWmiBuffer(kBiosWmiRead, 90, Bytes{0});             // device mode
    Bytes battery(128, 0);
    const char chemistry[] = {'L', 'I', 'O', 'N'};
    std::copy(std::begin(chemistry), std::end(chemistry), battery.begin() + 86);
    state.SetBiosWmiBuffer(kBiosWmiRead, 7, battery);               // battery information
    state.SetBiosWmiBuffer(0x2000B, 0, Bytes(4, 0));                // USB Type-C state

    state.AddEnumeration({"Battery Health Manager",
                          "Let Norvik manage my battery charging",
                          {"Maximize my battery health", "Let Norvik manage my battery charging"},
                          "Let Norvik manage my battery charging"});
    state.AddEnumeration({"Fast Charge", "Disable", {"Disable", "Enable"}, "Disable"});
    state.AddEnumeration({"Power Control", "Enable", {"Disable", "Enable"}, "Enable"});
    state.AddString({"System Board ID", "NB-0042", "NB-0042"});
    state.AddString({"Feature Byte", "r43J", "r43J"});
    state.SetPassword(kSetupPassword, "");
    return state;
}

void FirmwareState::SetBiosWmiBuffer(std::int32_t command, std::int32_t commandType, Bytes data)
{
    std::lock_guard lock(mutex_);
    buffers_[{command, commandType}] = std::move(data);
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
    const std::size_t size = returnDataSize > 0 ? static_cast<std::size_t>(returnDataSize) : 0;
    std::lock_guard lock(mutex_);
    if (command == kBiosWmiWrite) {
        auto it = buffers_.find({kBiosWmiRead, commandType});
        if (it == buffers_.end())
            return {kReturnCodeNotSupported, Bytes(size, 0)};
        it->second.assign(input.begin(), input.end());
        writes_.push_back({commandType, Bytes(input.begin(), input.end())});
        return {kReturnCodeSuccess, Bytes(size, 0)};
    }
    auto it = buffers_.find({command, commandType});
    if (it == buffers_.end())
        return {kReturnCodeNotSupported, Bytes(size, 0)};
    Bytes data = it->second;
    data.resize(size, 0);
    return {kReturnCodeSuccess, std::move(data)};
}

std::vector<BiosWmiWrite> FirmwareState::Writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void FirmwareState::AddEnumeration(BiosEnumerationSetting setting)
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    auto enumeration = std::find_if(enumerations_.begin(), enumerations_.end(),
                                    [&](const auto& e) { return Platform::EqualsIgnoreCase(e.name, name); });
    auto text = std::find_if(strings_.begin(), strings_.end(),
                             [&](const auto& s) { return Platform::EqualsIgnoreCase(s.name, name); });
    if (enumeration == enumerations_.end() && text == strings_.end())
        return BiosSettingStatus::NotSupported;
    if (!SetupPasswordAccepts(password))
        return BiosSettingStatus::AccessDenied;
    if (enumeration != enumerations_.end()) {
        const auto& allowed = enumeration->possibleValues;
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

BiosSettingStatus FirmwareState::SetBiosSystemDefaults(const std::string& password)
{
    std::lock_guard lock(mutex_);
    if (!SetupPasswordAccepts(password))
        return BiosSettingStatus::AccessDenied;
    for (auto& e : enumerations_)
        e.currentValue = e.defaultValue;
    for (auto& s : strings_)
        s.value = s.defaultValue;
    return BiosSettingStatus::Success;
}

bool FirmwareState::HasWmiNamespace(const std::string& wmiNamespace) const
{
    return Platform::EqualsIgnoreCase(wmiNamespace, kKelmivoNamespace);
}

std::optional<std::vector<WmiObject>> FirmwareState::QueryClass(const std::string& wmiNamespace,
                                                                const std::string& wmiClass) const
{
    if (!HasWmiNamespace(wmiNamespace))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    std::vector<WmiObject> objects;
    if (Platform::EqualsIgnoreCase(wmiClass, kEnumerationClass)) {
        for (const auto& e : enumerations_) {
            nlohmann::ordered_json p;
            p["Name"] = e.name;
            p["CurrentValue"] = e.currentValue;
            p["PossibleValues"] = e.possibleValues;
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
            p["IsSet"] = secret.empty() ? 0 : 1;
            objects.push_back({kPasswordClass, std::move(p)});
        }
        return objects;
    }
    return std::nullopt;
}

} // namespace Simulators::Service
