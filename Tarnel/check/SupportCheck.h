// Whether this computer is supported: the platform checks, the decision in the
// order of Vistrel's start-up support test, and the program's one pass.
#pragma once

#include "Tarnel/lists/PlatformLists.h"
#include "Tarnel/probes/PlatformEvidence.h"

#include <ostream>

namespace Tarnel {

inline constexpr int kSupported = 1;
inline constexpr int kNotSupported = 0;

// Board product (entry contains it), then each matching id in order, then,
// when `activeAdaptersCount`, each active adapter's device id (id contains
// the entry). Every source is read afresh.
bool MatchesPlatformList(PlatformList list, bool activeAdaptersCount, PlatformEvidence& evidence);

// StartupPlatformIds against the board product and the matching ids.
bool IsStartupPlatform(PlatformEvidence& evidence);
// FeatureByteAdapterIds against the board product, the matching ids and the active adapters.
bool IsFeatureBytePlatform(PlatformEvidence& evidence);

// Start-up platform; else feature-byte platform with a token (the file is read
// only then); else the test marker. kSupported or kNotSupported.
int DecideSupport(PlatformEvidence& evidence);

// The whole run: COM for the thread in the multithreaded apartment (any result
// but S_OK is written to `out` as "CoInitializeEx returned <n>", no line end,
// and the run goes on), the decision, COM left again. Returns the exit code;
// a failure that ends the decision early (memory) gives kNotSupported.
int RunSupportCheck(std::ostream& out, PlatformEvidence& evidence);

} // namespace Tarnel
