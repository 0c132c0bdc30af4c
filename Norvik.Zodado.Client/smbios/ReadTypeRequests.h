// Request of one field (by its offset in the formatted area) of every structure of one SMBIOS type.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

class ReadTypeRequests {
public:
    ReadTypeRequests(std::int32_t type, std::int32_t index) : Type(type), Index(index) {}

    std::int32_t Type;
    std::int32_t Index;

    // {"type":..,"index":..}
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
