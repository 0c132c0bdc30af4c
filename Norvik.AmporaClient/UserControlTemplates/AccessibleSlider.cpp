/*
 * Makes the slider hand out its own automation peer in place of the platform's.
 */
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleSlider.h"

#include "Norvik.AmporaClient/UserControlTemplates/CustomSliderAutomationPeer.h"

namespace Norvik::AmporaClient::UserControlTemplates {

AccessibleSlider::AccessibleSlider(std::string name) : Slider(std::move(name)) {}

std::shared_ptr<Platform::Xaml::AutomationPeer> AccessibleSlider::OnCreateAutomationPeer()
{
    // shared_from_this needs the slider to be owned by a shared_ptr already; otherwise it throws.
    return std::make_shared<CustomSliderAutomationPeer>(
        std::static_pointer_cast<AccessibleSlider>(shared_from_this()));
}

} // namespace Norvik::AmporaClient::UserControlTemplates
