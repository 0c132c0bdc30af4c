// A view model's hook on the high-contrast setting: each change runs one of
// its members on the UI thread (the change is raised on the thread that made
// it), and only while the view model lives.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Window.h"

#include <memory>

namespace Norvik::AmporaClient::Helpers {

template <class Model, class Owner>
[[nodiscard]] Platform::EventToken FollowHighContrast(Platform::Xaml::AccessibilitySettings& settings,
                                                      std::weak_ptr<Owner> model, void (Model::*handler)())
{
    return settings.HighContrastChanged().Add(
        [model = std::move(model), handler](Platform::Xaml::AccessibilitySettings&) {
            (void)Platform::Xaml::Window::Dispatcher()->Post([model, handler] {
                if (const auto self = model.lock())
                    (static_cast<Model&>(*self).*handler)();
            });
        });
}

} // namespace Norvik::AmporaClient::Helpers
