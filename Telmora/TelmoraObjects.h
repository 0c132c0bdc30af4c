// The component's live objects (class instances and factories);
// DllCanUnloadNow reads the count. Every object of the component is agile and
// gives weak references: its classes derive from TelmoraObject.
#pragma once

#include "Platform/winrt/RuntimeClass.h"

namespace Telmora {

Platform::WinRT::ModuleObjectCount& LiveObjects();

template <class Derived, class... Interfaces>
using TelmoraObject = Platform::WinRT::RuntimeClass<Derived, Interfaces..., Platform::WinRT::IAgileObject,
                                                    Platform::WinRT::WeakReferenceSource>;

} // namespace Telmora
