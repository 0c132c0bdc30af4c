// The declaration JSON of a data class, sent once when the class is registered:
//   {"name":...,"id":...,"version":...,"fields":[{"id":...,"name":...,"nullable":"false","type":...},...]}
// "V" and "DT" are never declared.
#pragma once

#include "Norvik.Analytics/DataClasses/DataClassType.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Analytics {

struct DataClassField {
    std::string Id;
    std::string Name;
    std::string Type;
    std::string Nullable; // "true" or "false"
};

struct DataClassMetadata {
    std::optional<std::string> Name;
    std::optional<std::string> Id;
    std::optional<std::string> Version;
    std::vector<DataClassField> Fields;
};

class DataClassTypeJsonSerializer {
public:
    // std::invalid_argument when `dataClassType` is not a data class.
    static std::string ToJson(const DataClassType& dataClassType);

    static std::optional<DataClassInfo> GetClassInfo(const DataClassType& type);
    // The service field type of a value type; EnumTooLongException for an
    // enumeration whose longest member name is longer than 256 characters.
    static std::string ParseType(const PropertyType& type);
    static bool InSkipList(std::string_view fieldId);
    static std::vector<DataClassField> GenerateFields(const DataClassType& type);
};

} // namespace Norvik::Analytics
