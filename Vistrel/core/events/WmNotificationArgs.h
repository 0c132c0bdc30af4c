// A window message that became a system event.
#pragma once

#include "Vistrel/core/events/SystemEventArgs.h"

#include "Platform/core/WinTypes.h"

namespace Lumira {

class WmNotificationArgs : public SystemEventArgs {
public:
    WmNotificationArgs(UINT message, WPARAM wParam, LPARAM lParam) : message(message), wParam(wParam), lParam(lParam) {}

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace Lumira
