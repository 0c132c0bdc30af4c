// Telmora reached by runtime class name, never linked: the statics of
// "Telmora.AnalyticsHelperNativeN" and new value objects. Failures raise HResultError.
#pragma once

#include "Platform/winrt/ComPtr.h"
#include "Telmora/AnalyticsHelperNativeN.h"

#include <string_view>

namespace NorvikConsentManager {

inline constexpr std::u16string_view TelmoraHelperClass = u"Telmora.AnalyticsHelperNativeN";
inline constexpr std::u16string_view TelmoraSessionClass = u"Telmora.AnalyticsSessionN";
inline constexpr std::u16string_view TelmoraPermissionsClass = u"Telmora.ProcessingPermissionsN";

Platform::WinRT::ComPtr<Telmora::IAnalyticsHelperNativeNStatics> TelmoraStatics();

// A new object of `className` as interface I.
template <class I>
Platform::WinRT::ComPtr<I> NewTelmoraObject(std::u16string_view className);

} // namespace NorvikConsentManager

#include "Platform/winrt/Activation.h"

namespace NorvikConsentManager {

template <class I>
Platform::WinRT::ComPtr<I> NewTelmoraObject(std::u16string_view className)
{
    auto factory = Platform::WinRT::GetActivationFactory<Platform::WinRT::IActivationFactory>(className);
    auto object = factory->ActivateInstance();
    if (!object)
        throw Platform::HResultError(E_POINTER, "the factory made no object");
    return object.template As<I>();
}

} // namespace NorvikConsentManager
