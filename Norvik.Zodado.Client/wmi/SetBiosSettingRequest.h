// Request of a BIOS setting change under the BIOS setup password. The password
// is wiped from memory when the record ends; the record is not assignable, so
// no copy of it is left behind by an assignment.
#pragma once

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class SetBiosSettingRequest {
public:
    // Throws ZirClientException for an absent or empty name or value; an absent
    // password becomes the empty text (no password).
    SetBiosSettingRequest(const std::optional<std::string>& inName, const std::optional<std::string>& inValue,
                          const std::optional<std::string>& inAC);
    SetBiosSettingRequest(const SetBiosSettingRequest&) = default;
    SetBiosSettingRequest& operator=(const SetBiosSettingRequest&) = delete;
    ~SetBiosSettingRequest();

    std::string Name;
    std::string Value;
    std::string AC;

    // {"name":..,"value":..,"password":..}; the caller wipes the text once sent.
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
