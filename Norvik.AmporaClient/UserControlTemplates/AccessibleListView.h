// A list whose item containers are announced by their item: each container's
// automation id and name follow the item's AutomationId and AutomationName
// (the item is the container's content), also when they change later.
#pragma once

#include "Platform/xaml/ListView.h"

namespace Norvik::AmporaClient::UserControlTemplates {

class AccessibleListView : public Platform::Xaml::ListView {
public:
    explicit AccessibleListView(std::string name = {});

protected:
    void PrepareContainerForItemOverride(Platform::Xaml::Element& element,
                                         const Platform::Xaml::BoundValue& item) override;
};

} // namespace Norvik::AmporaClient::UserControlTemplates
