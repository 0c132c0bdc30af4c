/*
 * Answers automation requests for the slider by locking the weak reference on each read or write,
 * so both cope with a slider that is gone.
 */
#include "Norvik.AmporaClient/UserControlTemplates/CustomSliderAutomationPeer.h"

#include "Norvik.AmporaClient/UserControlTemplates/AccessibleSlider.h"
#include "Platform/winrt/NumberFormat.h"

namespace Norvik::AmporaClient::UserControlTemplates {

using Platform::Xaml::PatternInterface;

CustomSliderAutomationPeer::CustomSliderAutomationPeer(const std::shared_ptr<AccessibleSlider>& slider)
    : SliderAutomationPeer(slider), customSlider(slider)
{
}

Platform::Xaml::AutomationPeer* CustomSliderAutomationPeer::GetPatternCore(PatternInterface pattern)
{
    // One object serves both patterns; a request for another pattern gets null and is not passed
    // to the base class.
    if (pattern == PatternInterface::Value || pattern == PatternInterface::RangeValue)
        return this;
    return nullptr;
}

std::string CustomSliderAutomationPeer::Value() const
{
    const auto slider = customSlider.lock();
    // A destroyed slider reads as empty text, not as zero.
    return slider ? Platform::FormatGeneral(slider->Value()) : std::string();
}

void CustomSliderAutomationPeer::SetValue(std::string_view text)
{
    const auto slider = customSlider.lock();
    if (!slider)
        return;
    if (const auto value = Platform::ParseNumber(text))
        slider->Value(*value);
}

} // namespace Norvik::AmporaClient::UserControlTemplates
