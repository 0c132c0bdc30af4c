/*
 * Builds display names from the active, optionally filtered display list and finds a display again
 * from such a name. GetDisplays supplies the list that numbering, formatting and searching share,
 * so a name resolves only while the list and filter match those it was made with.
 * FormatDisplayName combines the position in that list with GetBaseName, which is virtual, so a
 * subclass changes the naming and the search together.
 */
#include "Vistrel/ui/viewmodels/DisplayUtil.h"

#include "Vistrel/core/features/IDisplay.h"

#include <algorithm>

namespace Lumira {

bool DisplayUtil::GetDisplays(std::vector<DisplayInfo>& records)
{
    records.clear();
    // The failed call may have left entries behind, so the list is emptied again.
    if (displays_ == nullptr || !displays_->GetActiveDisplays(records)) {
        records.clear();
        return false;
    }
    if (filter_) {
        std::erase_if(records, [this](const DisplayInfo& record) { return !filter_(record); });
    }
    // False also covers a list that the filter emptied.
    return !records.empty();
}

std::uint32_t DisplayUtil::GetDisplayNumber(std::uint32_t display)
{
    std::vector<DisplayInfo> records;
    GetDisplays(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].displayId == display) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    return 1;
}

std::string DisplayUtil::GetBaseName(const DisplayInfo& record) { return record.monitorName + "(" + record.serial + ")"; }

std::string DisplayUtil::FormatDisplayName(const DisplayInfo& record)
{
    const std::string base = GetBaseName(record);
    std::vector<DisplayInfo> records;
    // A number is needed only to tell several displays apart.
    if (!GetDisplays(records) || records.size() < 2) {
        return base;
    }
    const std::uint32_t number = GetDisplayNumber(record.displayId);
    if (!record.inCloneGroup) {
        return std::to_string(number) + " - " + base;
    }
    // A clone's own number comes first, then the other members': display 1 cloned with display 3
    // starts with "1|3 - ".
    std::string numbers = std::to_string(number);
    for (std::uint32_t member : record.cloneMembers) {
        if (member != record.displayId) {
            numbers += "|" + std::to_string(GetDisplayNumber(member));
        }
    }
    // Single-digit numbers with separators take 2n-1 characters, so 25 of them just fit in 49. The
    // min matters because resize would pad a shorter text with null characters.
    numbers.resize(std::min(numbers.size(), MaxNumberText));
    return numbers + " - " + base;
}

std::string DisplayUtil::GetDisplayName(std::uint32_t display)
{
    DisplayInfo record;
    if (displays_ == nullptr || !displays_->GetDisplayInfo(display, record) || !record.active) {
        return {};
    }
    return FormatDisplayName(record);
}

void DisplayUtil::FillDisplayNames(std::vector<std::string>& names)
{
    names.clear();
    std::vector<DisplayInfo> records;
    GetDisplays(records);
    for (const auto& record : records) {
        names.push_back(FormatDisplayName(record));
    }
}

std::uint32_t DisplayUtil::FindDisplayByName(std::string_view name)
{
    std::vector<DisplayInfo> records;
    GetDisplays(records);
    for (const auto& record : records) {
        // Names are rebuilt and compared whole; the first match wins.
        if (record.active && FormatDisplayName(record) == name) {
            return record.displayId;
        }
    }
    return 0;
}

std::string DisplayUtil_Zentu::GetBaseName(const DisplayInfo& record)
{
    const bool panel = TestSystemInfo::IsAllInOneDisplayAt(probe_, record.displayId);
    if (!panel) {
        return DisplayUtil::GetBaseName(record);
    }
    // On other platforms a nameless panel gets an empty base name.
    if (record.monitorName.empty() && TestSystemInfo::IsSupportedPlatform()) {
        return "Laptop";
    }
    return record.monitorName;
}

} // namespace Lumira
