// The event JSON of one data-class instance: its reported fields sorted by
// Order ("V" and "DT" first), compact, keys being the field ids.
#pragma once

#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics {

class DataClassJsonSerializer {
public:
    // std::invalid_argument when a required text is missing or empty.
    static std::string ToJson(const BaseDataClass& dataClass);
    // "key":value, the value written by its kind; std::invalid_argument when missing.
    static std::string GetKeyPairJson(std::string_view key, const PropertyType& type,
                                      const std::optional<PropertyValue>& value);
};

} // namespace Norvik::Analytics
