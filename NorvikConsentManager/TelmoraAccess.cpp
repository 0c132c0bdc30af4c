/*
 * Looks up Telmora's statics by class name on each call and stores nothing here.
 */
#include "NorvikConsentManager/TelmoraAccess.h"

namespace NorvikConsentManager {

Platform::WinRT::ComPtr<Telmora::IAnalyticsHelperNativeNStatics> TelmoraStatics()
{
    return Platform::WinRT::GetActivationFactory<Telmora::IAnalyticsHelperNativeNStatics>(TelmoraHelperClass);
}

} // namespace NorvikConsentManager
