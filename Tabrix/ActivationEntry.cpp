/*
 * Maps the library's runtime class names to functions that build their factories, and decides when
 * the library may be unloaded. Lookup and unloading are both left to shared helpers, which get the
 * table and the count of live objects from here.
 */
#include "Tabrix/ActivationEntry.h"

#include "Platform/winrt/ActivationEntry.h"
#include "Tabrix/OutsideFactories.h"
#include "Tabrix/SMBiosBytes.h"
#include "Tabrix/SMBiosHelperNative.h"
#include "Tabrix/TabrixObjects.h"

#include <array>

namespace Tabrix {

using Platform::WinRT::ActivatableClass;
using Platform::WinRT::IActivationFactory;
using Platform::WinRT::MakeObject;

namespace {

template <class Factory>
ComPtr<IActivationFactory> MakeFactory()
{
    return ComPtr<IActivationFactory>(MakeObject<Factory>());
}

// A new activatable class needs a row here and a larger array size.
constexpr std::array<ActivatableClass, 2> kClasses{{
    {SMBiosBytesClassName, &MakeFactory<SMBiosBytesFactory>},
    {SMBiosHelperNativeClassName, &MakeFactory<SMBiosHelperNativeFactory>},
}};

} // namespace

HRESULT GetActivationFactory(const std::u16string* activatableClassId, IActivationFactory** factory) noexcept
{
    return Platform::WinRT::GetFactoryOfClass(kClasses, activatableClassId, factory);
}

HRESULT CanUnloadNow() noexcept
{
    // The release is passed as a function, so the helper decides whether it runs.
    return Platform::WinRT::CanUnloadLibrary(LiveObjects(), &ReleaseOutsideRpcClientStatics);
}

} // namespace Tabrix
