#include "Tabrix/ActivationEntry.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Tabrix/OutsideFactories.h"
#include "Tabrix/SMBiosBytes.h"
#include "Tabrix/SMBiosHelperNative.h"
#include "Tabrix/TabrixObjects.h"

namespace Tabrix {

using Platform::WinRT::IActivationFactory;
using Platform::WinRT::MakeObject;

HRESULT GetActivationFactory(const std::u16string* activatableClassId, IActivationFactory** factory) noexcept
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    try {
        const std::u16string_view name = activatableClassId ? std::u16string_view(*activatableClassId) : u"";
        if (name == SMBiosBytesClassName) {
            *factory = MakeObject<SMBiosBytesFactory>().Detach();
            return S_OK;
        }
        if (name == SMBiosHelperNativeClassName) {
            *factory = MakeObject<SMBiosHelperNativeFactory>().Detach();
            return S_OK;
        }
        Platform::WinRT::RoOriginateError(CLASS_E_CLASSNOTAVAILABLE, Platform::Utf16ToUtf8(name));
        return CLASS_E_CLASSNOTAVAILABLE;
    } catch (...) {
        return Platform::WinRT::OriginateCurrentException();
    }
}

HRESULT CanUnloadNow() noexcept
{
    if (LiveObjects().Count() != 0)
        return S_FALSE;
    ReleaseOutsideFactories();
    return S_OK;
}

} // namespace Tabrix
