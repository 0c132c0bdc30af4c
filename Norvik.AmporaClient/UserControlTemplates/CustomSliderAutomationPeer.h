// The accessible slider's peer: the range value of the platform's slider peer,
// and the value pattern with the position as text in the current culture's
// number format. A text that is no number there leaves the slider as it is.
#pragma once

#include "Platform/xaml/Slider.h"

#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::UserControlTemplates {

class AccessibleSlider;

class CustomSliderAutomationPeer : public Platform::Xaml::SliderAutomationPeer {
public:
    explicit CustomSliderAutomationPeer(const std::shared_ptr<AccessibleSlider>& slider);

    std::string Value() const override;
    void SetValue(std::string_view text) override;
    bool IsReadOnly() const override { return false; }

protected:
    Platform::Xaml::AutomationPeer* GetPatternCore(Platform::Xaml::PatternInterface pattern) override;

private:
    // Weakly: a peer a client keeps must not keep the slider.
    std::weak_ptr<AccessibleSlider> customSlider;
};

} // namespace Norvik::AmporaClient::UserControlTemplates
