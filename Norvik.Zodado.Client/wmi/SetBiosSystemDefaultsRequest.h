// Request to restore the BIOS defaults under the BIOS setup password, which is
// wiped from memory when the record ends.
#pragma once

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class SetBiosSystemDefaultsRequest {
public:
    // An absent password becomes the empty text.
    explicit SetBiosSystemDefaultsRequest(const std::optional<std::string>& inAC);
    SetBiosSystemDefaultsRequest(const SetBiosSystemDefaultsRequest&) = default;
    SetBiosSystemDefaultsRequest& operator=(const SetBiosSystemDefaultsRequest&) = delete;
    ~SetBiosSystemDefaultsRequest();

    std::string AC;

    // {"password":..}; the caller wipes the text once sent.
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
