/*
 * Describes a data class, rather than an instance, as JSON: its name, id, version and reported
 * fields. ToJson rejects types that do not derive from BaseDataClass, copies the class descriptor,
 * and has GenerateFields turn each reported property into a row. ParseType supplies the type name
 * where the field descriptor gives none.
 */
#include "Norvik.Analytics/DataClasses/DataClassTypeJsonSerializer.h"

#include "Norvik.Analytics/DataClasses/DataClassExceptions.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Norvik::Analytics {

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson TextOrNull(const std::optional<std::string>& text)
{
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

std::size_t EnumFieldSize(const EnumType& enumeration)
{
    // Finds the longest member name in bytes, then rounds it up to a power of two.
    std::size_t longest = 0;
    for (const auto& member : enumeration.Members)
        longest = std::max(longest, member.size());
    if (longest == 0)
        return 0;
    std::size_t size = 1;
    // A longest name of 5 goes 1, 2, 4, 8 and gives 8. The bound lets size reach 512 and no
    // further, so any name over 256 yields 512, which ParseType rejects.
    while (size < longest && size <= 256)
        size *= 2;
    return size;
}

} // namespace

std::optional<DataClassInfo> DataClassTypeJsonSerializer::GetClassInfo(const DataClassType& type)
{
    return type.Info;
}

bool DataClassTypeJsonSerializer::InSkipList(std::string_view fieldId)
{
    // The match is exact and case-sensitive. These are the ids BaseDataClass declares, so its two
    // properties stay out of the field list though events carry them.
    return fieldId == "V" || fieldId == "DT";
}

std::string DataClassTypeJsonSerializer::ParseType(const PropertyType& type)
{
    switch (type.Kind) {
    case ValueKind::Int32: return "integer";
    case ValueKind::Int64: return "long";
    case ValueKind::Single:
    case ValueKind::Double: return "double";
    case ValueKind::DateTime: return "datetime";
    case ValueKind::UInt32: return "uint32";
    case ValueKind::UInt64: return "uint64";
    case ValueKind::Enumeration: {
        const std::string name = type.Enumeration ? type.Enumeration->FullName : std::string();
        // An enumeration without a type or without named members gets size 0 and becomes
        // varchar(0).
        const std::size_t size = type.Enumeration ? EnumFieldSize(*type.Enumeration) : 0;
        if (size > 256)
            throw EnumTooLongException("Length of maximum enum member in " + name + " cannot exceed 256");
        return "varchar(" + std::to_string(size) + ")";
    }
    // Text, Boolean and the 8-bit and 16-bit integers end here, with a fixed width.
    default: return "varchar(32)";
    }
}

std::vector<DataClassField> DataClassTypeJsonSerializer::GenerateFields(const DataClassType& type)
{
    std::vector<DataClassField> fields;
    // Rows follow AllProperties, own properties before those of the bases; Order is not applied
    // here, unlike in the event JSON.
    for (const DataClassProperty* property : type.AllProperties()) {
        if (!property->Field || InSkipList(property->Field->Id))
            continue;
        const DataClassFieldInfo& info = *property->Field;
        DataClassField field;
        field.Id = info.Id;
        field.Name = info.Name && !info.Name->empty() ? *info.Name : property->Name;
        // An explicit type bypasses ParseType, and with it the enum length check.
        field.Type = info.Type && !info.Type->empty() ? *info.Type : ParseType(property->Type);
        // Either flag is enough, since || binds tighter than ?:. The result is the word as text,
        // not a bool.
        field.Nullable = info.Nullable || property->Type.NullableForm ? "true" : "false";
        fields.push_back(std::move(field));
    }
    return fields;
}

std::string DataClassTypeJsonSerializer::ToJson(const DataClassType& dataClassType)
{
    // The test is strict, so BaseDataClass's own declaration is refused too.
    if (!dataClassType.IsDataClass())
        throw std::invalid_argument("dataClassType needs to be a subclass of type BaseDataClass");
    const std::optional<DataClassInfo> info = GetClassInfo(dataClassType);
    DataClassMetadata metadata;
    // Without a descriptor the three values stay unset and are written as null.
    if (info) {
        metadata.Name = info->Name;
        metadata.Id = info->Id;
        metadata.Version = info->Version;
    }
    metadata.Fields = GenerateFields(dataClassType);

    // Starting from an explicit array makes a class with no fields give [] and not null.
    OrderedJson fields = OrderedJson::array();
    for (const auto& field : metadata.Fields) {
        OrderedJson object;
        object["id"] = field.Id;
        object["name"] = field.Name;
        object["nullable"] = field.Nullable;
        object["type"] = field.Type;
        fields.push_back(std::move(object));
    }
    // The ordered JSON type keeps insertion order, so these assignments fix the order of the keys.
    OrderedJson json;
    json["name"] = TextOrNull(metadata.Name);
    json["id"] = TextOrNull(metadata.Id);
    json["version"] = TextOrNull(metadata.Version);
    json["fields"] = std::move(fields);
    // The writer never escapes "/" here, so nothing needs undoing afterwards and
    // backslashes stay doubled: the text remains valid JSON.
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace Norvik::Analytics
