/*
 * Checks text fields against the size written in their Type string, with one check for a class and
 * one for an event. Both take their list from CheckedProperties, insist on a Type through
 * RequireType, then let FindVarcharSize pull out the digits. The class check stops at the form of
 * the Type; the event check also turns the digits into a number and measures the value. The first
 * field that breaks a rule ends the check with an exception, so later fields go unexamined.
 */
#include "Norvik.Analytics/DataClasses/DataClassValidators.h"

#include "Norvik.Analytics/DataClasses/DataClassExceptions.h"
#include "Platform/core/Text.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvik::Analytics {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text properties with a field descriptor declared by the class itself.
std::vector<const DataClassProperty*> CheckedProperties(const DataClassType& type)
{
    // The pointers lead into type.Properties, so the list is usable only while that container is
    // alive and unchanged.
    std::vector<const DataClassProperty*> checked;
    for (const auto& property : type.Properties) {
        if (property.PublicInstance && property.Field && property.Type.Kind == ValueKind::Text)
            checked.push_back(&property);
    }
    return checked;
}

// Relies on Field being set, which CheckedProperties has ensured. Both callers dereference Type
// right after this returns.
void RequireType(const DataClassProperty& property, const DataClassType& type)
{
    if (!property.Field->Type)
        throw StringTypeNotSpecifiedException("The string field " + property.Field->Name.value_or("") + " in " +
                                              type.FullName +
                                              " does not have a Type specified in its DataClassFieldInfo");
}

} // namespace

std::optional<std::string_view> DataClassValidators::FindVarcharSize(std::string_view type)
{
    constexpr std::string_view prefix = "varchar(";
    // Restarting one past a failed match lets a later one count: "varchar(varchar(64)" fails at 0,
    // where no digit follows, then matches at 8 and gives "64". "varchar()" and "varchar(max)"
    // give none.
    for (std::size_t at = type.find(prefix); at != std::string_view::npos; at = type.find(prefix, at + 1)) {
        const std::size_t digits = at + prefix.size();
        std::size_t end = digits;
        while (end < type.size() && IsDigit(type[end]))
            ++end;
        if (end > digits && end < type.size() && type[end] == ')')
            return type.substr(digits, end - digits);
    }
    return std::nullopt;
}

void DataClassValidators::ValidateMetaData(const DataClassType& dataClassType)
{
    for (const DataClassProperty* property : CheckedProperties(dataClassType)) {
        RequireType(*property, dataClassType);
        if (!FindVarcharSize(*property->Field->Type))
            throw StringTypeInvalidException("The string field " + property->Field->Name.value_or("") + " in " +
                                             dataClassType.FullName + " does not have a valid Type specified");
    }
}

void DataClassValidators::ValidateEventInstance(const BaseDataClass& dataClass)
{
    const DataClassType& type = dataClass.Type();
    for (const DataClassProperty* property : CheckedProperties(type)) {
        RequireType(*property, type);
        const auto digits = FindVarcharSize(*property->Field->Type);
        if (!digits)
            throw std::runtime_error("The Type of " + property->Name + " holds no varchar size.");
        std::int32_t size = 0;
        // Digits alone can still overflow: 2147483647 is accepted, while 2147483648 sets an error
        // and throws below.
        const auto parsed = std::from_chars(digits->data(), digits->data() + digits->size(), size);
        if (parsed.ec != std::errc() || parsed.ptr != digits->data() + digits->size())
            throw std::runtime_error("The varchar size of " + property->Name + " is out of range.");
        const auto value = property->Read(dataClass);
        const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
        // Lengths count UTF-16 units, as the service does.
        const std::size_t length = text ? Platform::Utf8ToUtf16(*text).size() : 0;
        // A length equal to the size passes: with varchar(64), 64 units are accepted and 65 throw.
        // A missing value counts as 0 and passes whatever the size.
        if (length > static_cast<std::size_t>(size))
            throw StringTooLongException("The string property " + property->Name + " in " + type.FullName +
                                         " is set to a value greater than its specified maximum");
    }
}

} // namespace Norvik::Analytics
