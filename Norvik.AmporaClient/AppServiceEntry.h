// The application's end of its own app service: each connection the desktop
// component opens activates the running application in the background, on
// its UI thread (Application::OnBackgroundActivated), as the system does for
// an application that serves its app service in process. The activation is
// held open until the application's handler has run.
#pragma once

#include "Platform/winrt/BackgroundActivation.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view DesktopServiceName = "NorvikAmporaDesktopService";

class AppServiceEntry final : public Platform::Background::IBackgroundActivatedHandler {
public:
    void OnBackgroundActivated(const Platform::Background::BackgroundActivatedEventArgs& args) override;
};

} // namespace Norvik::AmporaClient
