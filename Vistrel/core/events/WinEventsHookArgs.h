// The parameters of a window-event hook callback that became a system event.
#pragma once

#include "Vistrel/core/events/SystemEventArgs.h"

#include "Platform/core/WinTypes.h"

namespace Lumira {

class WinEventsHookArgs : public SystemEventArgs {
public:
    HANDLE hook = nullptr;
    DWORD event = 0;
    HWND window = nullptr;
    LONG objectId = 0;
    LONG childId = 0;
    DWORD eventThread = 0;
    DWORD eventTime = 0;
};

} // namespace Lumira
