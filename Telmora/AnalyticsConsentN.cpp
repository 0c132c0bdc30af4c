/*
 * Builds a consent record whose four object properties each start with a new object of their own,
 * so none of them is null until a setter stores null.
 */
#include "Telmora/AnalyticsConsentN.h"

namespace Telmora {

using Platform::WinRT::MakeObject;

AnalyticsConsentN::AnalyticsConsentN()
    : RuntimeClass(&LiveObjects()),
      privacyDocuments_(ComPtr<IAnalyticsDocumentsN>(MakeObject<AnalyticsDocumentsN>())),
      processingPermissions_(ComPtr<IProcessingPermissionsN>(MakeObject<ProcessingPermissionsN>())),
      storageRequirements_(ComPtr<IStorageRequirementsN>(MakeObject<StorageRequirementsN>())),
      permissionsRequired_(ComPtr<IPermissionsRequiredN>(MakeObject<PermissionsRequiredN>()))
{
}

} // namespace Telmora
