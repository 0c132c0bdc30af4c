/*
 * Translates between a charge mode and the firmware texts that stand for it, in both directions.
 * One constant row per mode holds the texts to write, indexed by option set, beside the texts that
 * read back as the mode. Writing picks a single text by biosType; reading searches the recognised
 * list, which is kept apart because it can be shorter than the written one.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryHealthManagerValues.h"

#include "Norvik.AmporaClientLibrary/PowerConstants.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

using C = PowerConstants;

// Trivially destroyed, so the rows outlive the exit handlers: a page's worker
// may still read them while the process ends.
struct Row {
    std::array<std::string_view, 3> written; // option sets 1, 2, 3
    std::array<std::string_view, 3> recognised;
    // Positions past this count are empty views, so a search must stop here or an empty firmware
    // value would match them.
    std::size_t recognisedCount;
};
static_assert(std::is_trivially_destructible_v<Row>);

const Row& RowOf(HealthManagerMode mode)
{
    static const Row letNorvik{{C::letNorvikData, C::letNorvikDatacq2, C::letNorvikDatacq3},
                               {C::letNorvikData, C::letNorvikDatacq2}, 2};
    static const Row maximize{{C::maxHealthData, C::maxHealthDatacq2, C::maxHealthDatacq3},
                              {C::maxHealthData, C::maxHealthDatacq2, C::maxHealthDatacq3}, 3};
    static const Row minimize{{C::minHealthDatacq1, C::minHealthDatacq2, C::minHealthDatacq3}, {C::minHealthDatacq1}, 1};
    switch (mode) {
    case HealthManagerMode::Maximize: return maximize;
    case HealthManagerMode::Minimize: return minimize;
    case HealthManagerMode::LetNorvikManage: break;
    }
    return letNorvik;
}

} // namespace

std::optional<std::string> HealthManagerValue(HealthManagerMode mode, std::int32_t biosType)
{
    // Checked before it serves as an index: sets 1 to 3 become positions 0 to 2, so set 2 picks
    // the middle text.
    if (biosType < 1 || biosType > 3) {
        return std::nullopt;
    }
    return std::string(RowOf(mode).written[static_cast<std::size_t>(biosType - 1)]);
}

bool IsHealthManagerValue(HealthManagerMode mode, std::string_view value)
{
    const Row& row = RowOf(mode);
    const auto end = row.recognised.begin() + static_cast<std::ptrdiff_t>(row.recognisedCount);
    return std::find(row.recognised.begin(), end, value) != end;
}

std::optional<std::string> PossibleHealthManagerValue(HealthManagerMode mode,
                                                      const std::vector<std::string>& possibleValues)
{
    // When several possible values read as the mode, the order of the list decides; an empty list
    // gives none.
    for (const auto& value : possibleValues) {
        if (IsHealthManagerValue(mode, value)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
