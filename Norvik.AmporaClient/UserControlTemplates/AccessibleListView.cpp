/*
 * Adjusts item containers as the list prepares them, so that they size to their content and take
 * their automation properties from bindings.
 */
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleListView.h"

#include "Platform/xaml/Automation.h"
#include "Platform/xaml/Binding.h"

#include <cmath>

namespace Norvik::AmporaClient::UserControlTemplates {

using Platform::Xaml::Binding;
using Platform::Xaml::BindingMode;
namespace AutomationProperties = Platform::Xaml::AutomationProperties;

AccessibleListView::AccessibleListView(std::string name) : ListView(std::move(name)) {}

void AccessibleListView::PrepareContainerForItemOverride(Platform::Xaml::Element& element,
                                                         const Platform::Xaml::BoundValue& item)
{
    // The base class goes first, so the height and bindings set below apply to a container it has
    // already prepared.
    ListView::PrepareContainerForItemOverride(element, item);
    // Automatic height: an entry with a longer header grows instead of clipping.
    element.Height(std::nan(""));
    // Bound rather than copied, so a later change on the item reaches the container.
    element.SetBinding(AutomationProperties::AutomationIdProperty,
                       Binding{"Content.AutomationId", BindingMode::OneWay, true});
    element.SetBinding(AutomationProperties::NameProperty, Binding{"Content.AutomationName", BindingMode::OneWay, true});
}

} // namespace Norvik::AmporaClient::UserControlTemplates
