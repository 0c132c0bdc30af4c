/*
 * Finds a property by name, ignoring case; the pointer it gives leads into the caller's row.
 */
#include "Platform/wmi/WmiValue.h"

#include "Platform/core/Text.h"

namespace Platform {

const WmiValue* FindWmiProperty(const WmiRow& row, std::string_view name)
{
    for (const auto& [property, value] : row) {
        if (EqualsIgnoreCase(property, name)) {
            return &value;
        }
    }
    return nullptr;
}

} // namespace Platform
