/*
 * Builds the label of a screen and finds a screen again by its label. The name from GetDisplayName
 * gets the screen number in front when needed and is then cut to the limit. Listing and searching
 * both go through GetScreenLabel, so a listed label is found again while the screens stay the
 * same, and an override of either virtual method changes both alike.
 */
#include "Vistrel/partition/ScreenUtil.h"

#include "Vistrel/core/features/IDisplay.h"

#include "Platform/core/Text.h"

#include <vector>

namespace Lumira {

std::string ScreenUtil::Limited(const std::string& name)
{
    // The limit counts UTF-16 units, not bytes, so the name is measured in its wide form.
    const std::u16string wide = Platform::Utf8ToUtf16(name);
    if (wide.size() <= MaxNameUnits) {
        return name;
    }
    return Platform::Utf16ToUtf8(Platform::TruncateUtf16(wide, MaxNameUnits));
}

void ScreenUtil::GetScreenName(std::uint32_t display, std::string& name)
{
    name.clear();
    DisplayInfo record;
    if (displays_ != nullptr && displays_->GetDisplayInfo(display, record) && record.active) {
        name = GetScreenLabel(record);
    }
}

void ScreenUtil::FillScreenNames(std::vector<std::string>& names)
{
    names.clear();
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        return;
    }
    for (const auto& screen : screens) {
        names.push_back(GetScreenLabel(screen));
    }
}

std::uint32_t ScreenUtil::FindScreenByName(std::string_view name)
{
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        return 0;
    }
    for (const auto& screen : screens) {
        if (screen.active && GetScreenLabel(screen) == name) {
            return screen.displayId;
        }
    }
    return 0;
}

std::string ScreenUtil::GetScreenLabel(const DisplayInfo& record)
{
    const std::string name = GetDisplayName(record);
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens) || screens.size() < 2) {
        return Limited(name);
    }
    // Cut once more because the number adds length: a 299-unit name behind "2 - " would be 303
    // units.
    return Limited(std::to_string(displays_->GetScreenNumber(record.displayId)) + " - " + name);
}

std::string ScreenUtil::GetDisplayName(const DisplayInfo& record)
{
    if (record.monitorName.empty()) {
        return GenericName;
    }
    if (record.serial.empty()) {
        return Limited(record.monitorName);
    }
    return Limited(record.monitorName + "(" + record.serial + ")");
}

} // namespace Lumira
