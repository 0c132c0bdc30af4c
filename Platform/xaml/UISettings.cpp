#include "Platform/xaml/UISettings.h"

#include "Platform/core/ProcessReset.h"

#include <map>
#include <mutex>

namespace Platform::Xaml {
namespace {

constexpr Color DefaultAccent{255, 0, 120, 215};

struct Colours {
    std::mutex mutex;
    std::map<UIColorType, Color> set;
};

Colours& System()
{
    static Colours colours;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(colours.mutex);
                                        colours.set.clear();
                                    }),
                                    true);
    (void)registered;
    return colours;
}

} // namespace

Color UISettings::GetColorValue(UIColorType type) const
{
    auto& colours = System();
    std::lock_guard lock(colours.mutex);
    if (auto found = colours.set.find(type); found != colours.set.end())
        return found->second;
    switch (type) {
    case UIColorType::Background:
        return Colors::White;
    case UIColorType::Foreground:
        return Colors::Black;
    default:
        return DefaultAccent;
    }
}

void SetUIColorForTest(UIColorType type, Color color)
{
    auto& colours = System();
    std::lock_guard lock(colours.mutex);
    colours.set.insert_or_assign(type, color);
}

void SetSystemDarkForTest(bool dark)
{
    SetUIColorForTest(UIColorType::Background, dark ? Colors::Black : Colors::White);
    SetUIColorForTest(UIColorType::Foreground, dark ? Colors::White : Colors::Black);
}

} // namespace Platform::Xaml
