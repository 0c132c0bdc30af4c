/*
 * Looks up an English day name by position and returns the tile text at the same position. The
 * texts are read from the resources once, at construction, so an existing converter keeps them
 * even if the resources would later answer differently.
 */
#include "Norvik.AmporaClient/Helpers/DayOfWeekLocalisationConverter.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/ConverterErrors.h"

namespace Norvik::AmporaClient::Helpers {
namespace {

// The order must match the keys in ReadDayTiles, as the index is the only link: "Tuesday" is at 2,
// and so is "txt_PeakShift_TueTile".
constexpr std::array<std::string_view, 7> kEnglishDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

std::array<std::string, 7> ReadDayTiles()
{
    constexpr std::array<std::string_view, 7> keys{
        "txt_PeakShift_SunTile", "txt_PeakShift_MonTile", "txt_PeakShift_TueTile", "txt_PeakShift_WedTile",
        "txt_PeakShift_ThuTile", "txt_PeakShift_FriTile", "txt_PeakShift_SatTile"};
    std::array<std::string, 7> days;
    for (std::size_t i = 0; i < keys.size(); ++i) days[i] = ResourceHandler::Instance().ResourceText(keys[i]);
    return days;
}

} // namespace

DayOfWeekLocalisationConverter::DayOfWeekLocalisationConverter() : days_(ReadDayTiles()) {}

// The comparison is exact, so "Tue" or "tuesday" finds nothing.
std::string DayOfWeekLocalisationConverter::Convert(std::string_view dayName) const
{
    for (std::size_t i = 0; i < kEnglishDays.size(); ++i) {
        if (kEnglishDays[i] == dayName) return days_[i];
    }
    return {};
}

void DayOfWeekLocalisationConverter::ConvertBack(std::string_view) const { ThrowNotImplemented(); }

} // namespace Norvik::AmporaClient::Helpers
