// Activation of runtime classes by name (RoGetActivationFactory).
//
// A class is found, by its exact, case-sensitive name, among
//   1. the classes the platform itself provides in this process
//      (RegisterPlatformClass), then
//   2. the classes of outside libraries listed in <StateRoot()>/winrt/activation.json,
//      one JSON object of class name -> absolute library path, e.g.
//      {"Tabrix.SMBiosBytes": "/opt/norvik/lib/libtabrix.so"}; the library is
//      loaded as ActivationLibrary.h says and asked for the class.
// No other class is activatable.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/ErrorInfo.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform::WinRT {

std::filesystem::path ActivationManifestPath();

// Makes a new factory for a class the platform provides; may throw HResultError.
using PlatformFactoryCreator = std::function<ComPtr<IActivationFactory>()>;

// Registers (or replaces) a class the platform provides in this process.
void RegisterPlatformClass(std::u16string className, PlatformFactoryCreator creator);
// A test's stand-in for a class, or a class taken away as on a system that
// lacks it; the process's own classes come back with a process reset.
void ReplacePlatformClassForTest(std::u16string className, PlatformFactoryCreator creator);
void RevokePlatformClassForTest(std::u16string_view className);

// The factory of `className` as interface `iid`, a new reference in *factory.
//   E_POINTER            null `factory`
//   E_INVALIDARG         empty name
//   REGDB_E_CLASSNOTREG  no such class registered
//   E_NOINTERFACE        the factory lacks `iid`
//   otherwise            the loader's code (ActivationLibrary.h) or the library's own
// On failure *factory is null and the thread's error information names the class.
HRESULT RoGetActivationFactory(std::u16string_view className, const GUID& iid, void** factory) noexcept;

// The same, raising HResultError.
template <class I>
ComPtr<I> GetActivationFactory(std::u16string_view className)
{
    void* raw = nullptr;
    ThrowIfFailed(RoGetActivationFactory(className, I::IID, &raw));
    return ComPtr<I>::Attach(static_cast<I*>(raw));
}

} // namespace Platform::WinRT
