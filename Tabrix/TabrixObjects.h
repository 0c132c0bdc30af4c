// The library's live objects (class instances, factories, lists, operations);
// DllCanUnloadNow reads the count.
#pragma once

#include "Platform/winrt/RuntimeClass.h"

namespace Tabrix {

Platform::WinRT::ModuleObjectCount& LiveObjects();

} // namespace Tabrix
