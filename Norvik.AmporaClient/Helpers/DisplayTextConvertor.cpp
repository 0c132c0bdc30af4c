/*
 * Builds a resource key from the first three characters of a day name and returns the text stored
 * under it.
 */
#include "Norvik.AmporaClient/Helpers/DisplayTextConvertor.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"

#include <stdexcept>

namespace Norvik::AmporaClient::Helpers {

std::string DisplayTextConvertor::ConvertText(std::string_view dayName)
{
    // substr would accept a shorter name and build a key such as "txt_PeakShift_SuTile", so the
    // length is checked first.
    if (dayName.size() < 3)
        throw std::out_of_range("a day name of fewer than three characters: \"" + std::string(dayName) + "\"");
    // "Wednesday" gives "Wed" and so "txt_PeakShift_WedTile"; the letter case is kept.
    return ResourceHandler::Instance().ResourceText("txt_PeakShift_" + std::string(dayName.substr(0, 3)) + "Tile");
}

Platform::Xaml::BoundValue DisplayTextConvertor::Convert(const Platform::Xaml::BoundValue& value, std::string_view,
                                                         const Platform::Xaml::BoundValue&, std::string_view) const
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return ConvertText(Platform::Xaml::BoundText(value));
}

} // namespace Norvik::AmporaClient::Helpers
