// Launcher.LaunchUriAsync: opens an address in the user's browser. Here nothing
// is opened; launches are recorded. Only absolute http and https addresses are
// launched; any other completes false and is not recorded.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/WebAddress.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::WinRT {

class Launcher {
public:
    static Task<bool> LaunchUriAsync(std::string uri);
};

// Whether `uri` is an absolute http or https address with a host.
using Platform::IsWebAddress;

// The addresses launched in this process, in order.
std::vector<std::string> LaunchedUris();

} // namespace Platform::WinRT
