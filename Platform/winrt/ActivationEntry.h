// The answers behind an activation library's two exported entry points, so
// that every library's DllExports.cpp only lists its classes and forwards.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/RuntimeClass.h"

#include <span>
#include <string>
#include <string_view>

namespace Platform::WinRT {

struct ActivatableClass {
    std::u16string_view name;
    ComPtr<IActivationFactory> (*makeFactory)();
};

// A new factory for the class of that exact, case-sensitive name (null is the
// empty name). Any other name: null, CLASS_E_CLASSNOTAVAILABLE and error
// information whose message is the name.
HRESULT GetFactoryOfClass(std::span<const ActivatableClass> classes, const std::u16string* activatableClassId,
                          IActivationFactory** factory) noexcept;

// S_FALSE while any object of the library lives; at none, runs `releaseKept`
// (letting go of the outside factories the library keeps) and returns S_OK.
HRESULT CanUnloadLibrary(const ModuleObjectCount& liveObjects, void (*releaseKept)()) noexcept;

} // namespace Platform::WinRT
