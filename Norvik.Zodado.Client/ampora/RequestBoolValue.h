// Request of the Ampora module's command 9: {"BValue":true} or {"BValue":false}.
#pragma once

#include <string>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::JsonObjects {

struct RequestBoolValue {
    explicit RequestBoolValue(bool inData) : BValue(inData) {}

    bool BValue;

    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::JsonObjects
