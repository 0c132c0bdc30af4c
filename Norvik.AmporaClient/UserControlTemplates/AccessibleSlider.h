// A slider whose automation peer also offers its position as a plain text
// value that a screen reader can read and set (CustomSliderAutomationPeer).
#pragma once

#include "Platform/xaml/Slider.h"

namespace Norvik::AmporaClient::UserControlTemplates {

class AccessibleSlider : public Platform::Xaml::Slider {
public:
    explicit AccessibleSlider(std::string name = {});

protected:
    std::shared_ptr<Platform::Xaml::AutomationPeer> OnCreateAutomationPeer() override;
};

} // namespace Norvik::AmporaClient::UserControlTemplates
