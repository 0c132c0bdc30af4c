/*
 * Reads the feature-byte value from its ini file and searches it for a token; an empty value
 * answers false without a search.
 */
#include "Tarnel/probes/PlatformProbes.h"

#include "Platform/files/IniFile.h"
#include "Tarnel/lists/PlatformEvidencePlaces.h"
#include "Tarnel/lists/PlatformLists.h"

namespace Tarnel {

bool HasFeatureByteToken()
{
    const std::u16string value = Platform::GetPrivateProfileStringW(kFeatureByteSection, kFeatureByteKey, "",
                                                                    kFeatureByteFile, kFeatureByteBufferUnits);
    return !value.empty() && FeatureByteHoldsToken(value);
}

} // namespace Tarnel
