// Rules on the text fields of a data class: each needs a Type holding
// "varchar(N)", and an event's text values may hold at most N characters.
#pragma once

#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Norvik::Analytics {

class DataClassValidators {
public:
    // StringTypeNotSpecifiedException or StringTypeInvalidException.
    static void ValidateMetaData(const DataClassType& dataClassType);
    // StringTypeNotSpecifiedException, StringTooLongException, or a plain failure
    // when a Type holds no usable size.
    static void ValidateEventInstance(const BaseDataClass& dataClass);

    // N of the first "varchar(N)" anywhere in `type`; none when there is none.
    // The number is returned as written, so it may exceed 32 bits.
    static std::optional<std::string_view> FindVarcharSize(std::string_view type);
};

} // namespace Norvik::Analytics
