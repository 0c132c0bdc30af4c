// The component's live objects (class instances and factories);
// DllCanUnloadNow reads the count.
#pragma once

#include "Platform/winrt/RuntimeClass.h"

namespace Telmora {

Platform::WinRT::ModuleObjectCount& LiveObjects();

} // namespace Telmora
