// Request of every structure of one SMBIOS type.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

class ReadTypeRequest {
public:
    explicit ReadTypeRequest(std::int32_t type) : Type(type) {}

    std::int32_t Type;

    // {"type":..}
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
