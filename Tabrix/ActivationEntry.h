// What the library's exported entry points do (DllExports.cpp only forwards).
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ActivationFactory.h"

#include <string>

namespace Tabrix {

// A new factory for "Tabrix.SMBiosHelperNative" or "Tabrix.SMBiosBytes" (exact,
// case-sensitive; null is the empty name). Any other name: null,
// CLASS_E_CLASSNOTAVAILABLE and error information whose message is the name.
HRESULT GetActivationFactory(const std::u16string* activatableClassId,
                             Platform::WinRT::IActivationFactory** factory) noexcept;

// S_FALSE while any object of the library lives; at none, lets go of the
// outside factories kept for the process and returns S_OK.
HRESULT CanUnloadNow() noexcept;

} // namespace Tabrix
