// Which route each group of operations takes, from the service's version text.
#pragma once

#include <string_view>

namespace Telmora {

struct RouteSwitches {
    bool EventRouteOn = false;   // data classes and events over the client route
    bool ConsentRouteOn = false; // consent and documents over the client route
};

// Only the first two dotted numbers count (empty pieces dropped, 0 when
// missing). A piece that does not start with a number raises E_INVALIDARG
// "invalid stoi argument"; one beyond 32 bits E_BOUNDS "stoi argument out of range".
RouteSwitches SwitchesForVersion(std::string_view version);

} // namespace Telmora
