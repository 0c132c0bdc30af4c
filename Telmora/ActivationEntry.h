// What the library's exported entry points do (DllExports.cpp only forwards).
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ActivationFactory.h"

#include <string>

namespace Telmora {

// A new factory for one of the nine "Telmora." classes (exact, case-sensitive;
// null is the empty name). Any other name: null, CLASS_E_CLASSNOTAVAILABLE and
// error information whose message is the name.
HRESULT GetActivationFactory(const std::u16string* activatableClassId,
                             Platform::WinRT::IActivationFactory** factory) noexcept;

// S_FALSE while any object of the component lives; at none, lets go of the
// RPC client's statics kept for the process and returns S_OK.
HRESULT CanUnloadNow() noexcept;

} // namespace Telmora
