/*
 * Decides whether the machine is supported by holding the evidence against two platform lists and,
 * when neither settles it, looking for the test marker. Evidence is asked for step by step, and
 * the first match ends the search. RunSupportCheck wraps the decision between entering and leaving
 * COM.
 */
#include "Tarnel/check/SupportCheck.h"

#include "Platform/com/ComRuntime.h"

#include <exception>

namespace Tarnel {

bool MatchesPlatformList(PlatformList list, bool activeAdaptersCount, PlatformEvidence& evidence)
{
    // A missing product is no verdict; the ids are still tried.
    if (const auto product = evidence.ReadBaseBoardProduct(); product && ListHoldsBoardProduct(list, *product)) {
        return true;
    }
    for (const auto& id : evidence.CollectMatchingDeviceIds()) {
        if (IdHoldsListEntry(id, list)) {
            return true;
        }
    }
    if (activeAdaptersCount) {
        for (const auto& id : evidence.EnumAdapterDeviceIds()) {
            if (IdHoldsListEntry(id, list)) {
                return true;
            }
        }
    }
    return false;
}

bool IsStartupPlatform(PlatformEvidence& evidence)
{
    return MatchesPlatformList(StartupPlatformIds, false, evidence);
}

bool IsFeatureBytePlatform(PlatformEvidence& evidence)
{
    return MatchesPlatformList(FeatureByteAdapterIds, true, evidence);
}

int DecideSupport(PlatformEvidence& evidence)
{
    if (IsStartupPlatform(evidence)) {
        return kSupported;
    }
    if (IsFeatureBytePlatform(evidence) && evidence.HasFeatureByteToken()) {
        return kSupported;
    }
    return evidence.IsTestMarkerPresent() ? kSupported : kNotSupported;
}

int RunSupportCheck(std::ostream& out, PlatformEvidence& evidence)
{
    const HRESULT initialised = Platform::CoInitializeEx(COINIT_MULTITHREADED);
    // S_FALSE also lands here: COM was already initialised on this thread, so 1 is written, yet it
    // counts as success and needs its CoUninitialize below.
    if (initialised != S_OK) {
        out << "CoInitializeEx returned " << initialised;
        out.flush();
    }
    int result = kNotSupported;
    // Caught here so that COM is still left below.
    try {
        result = DecideSupport(evidence);
    } catch (const std::exception&) {
        result = kNotSupported;
    }
    // Only a successful initialisation is ours to undo.
    if (SUCCEEDED(initialised)) {
        Platform::CoUninitialize();
    }
    return result;
}

} // namespace Tarnel
