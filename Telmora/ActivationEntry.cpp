/*
 * Connects class names to factories and decides when the library may be unloaded. A request for a
 * factory is looked up in kClasses, and the matching entry's function builds a new factory object
 * for the caller. CanUnloadNow works from LiveObjects(), the counter that the component's objects
 * receive when they are constructed, so the two entry points are tied together through object
 * lifetimes.
 */
#include "Telmora/ActivationEntry.h"

#include "Platform/winrt/ActivationEntry.h"
#include "Telmora/AnalyticsConsentN.h"
#include "Telmora/AnalyticsDataClassN.h"
#include "Telmora/AnalyticsDocumentsN.h"
#include "Telmora/AnalyticsHelperNativeN.h"
#include "Telmora/AnalyticsServiceNativeErrorsExN.h"
#include "Telmora/AnalyticsSessionN.h"
#include "Platform/rpc/SorvithOutside.h"
#include "Telmora/PermissionsRequiredN.h"
#include "Telmora/ProcessingPermissionsN.h"
#include "Telmora/StorageRequirementsN.h"
#include "Telmora/TelmoraObjects.h"
#include "Telmora/ValueFactory.h"

#include <array>

namespace Telmora {

namespace {

using Platform::WinRT::ActivatableClass;
using Platform::WinRT::IActivationFactory;

// Each instantiation is a plain function with the same signature, which lets factories of
// different types share one table of function pointers.
template <class Factory>
ComPtr<IActivationFactory> MakeFactory()
{
    return ComPtr<IActivationFactory>(Platform::WinRT::MakeObject<Factory>());
}

// The size is written out, so a tenth entry does not compile until the 9 is raised. The two
// classes whose operations are statics bring their own factory; the other seven use ValueFactory.
constexpr std::array<ActivatableClass, 9> kClasses{{
    {AnalyticsConsentN::ClassName, &MakeFactory<ValueFactory<AnalyticsConsentN>>},
    {AnalyticsDataClassN::ClassName, &MakeFactory<ValueFactory<AnalyticsDataClassN>>},
    {AnalyticsDocumentsN::ClassName, &MakeFactory<ValueFactory<AnalyticsDocumentsN>>},
    {AnalyticsServiceNativeErrorsExN::ClassName, &MakeFactory<AnalyticsServiceNativeErrorsExNFactory>},
    {AnalyticsSessionN::ClassName, &MakeFactory<ValueFactory<AnalyticsSessionN>>},
    {AnalyticsHelperNativeN::ClassName, &MakeFactory<AnalyticsHelperNativeNFactory>},
    {PermissionsRequiredN::ClassName, &MakeFactory<ValueFactory<PermissionsRequiredN>>},
    {ProcessingPermissionsN::ClassName, &MakeFactory<ValueFactory<ProcessingPermissionsN>>},
    {StorageRequirementsN::ClassName, &MakeFactory<ValueFactory<StorageRequirementsN>>},
}};

} // namespace

HRESULT GetActivationFactory(const std::u16string* activatableClassId, IActivationFactory** factory) noexcept
{
    return Platform::WinRT::GetFactoryOfClass(kClasses, activatableClassId, factory);
}

HRESULT CanUnloadNow() noexcept
{
    // The release function is handed over rather than called here, because it may run only when no
    // object is left.
    return Platform::WinRT::CanUnloadLibrary(LiveObjects(), &Platform::Sorvith::ReleaseOutsideRpcClientStatics);
}

} // namespace Telmora
