// The COM runtime's per-thread apartment state: CoInitializeEx and
// CoUninitialize counted per thread, with the results Windows gives.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0u);
inline constexpr HRESULT RPC_E_TOO_LATE = MakeHResult(0x80010119u);

namespace Platform {

enum class ComApartment { SingleThreaded, MultiThreaded };

// S_OK for the thread's first initialisation, S_FALSE for a further one in the
// same apartment (each must be balanced by CoUninitialize), RPC_E_CHANGED_MODE
// when the thread is already in the other apartment (nothing to balance),
// E_INVALIDARG for unknown flags.
[[nodiscard]] HRESULT CoInitializeEx(DWORD coInit);
[[nodiscard]] inline HRESULT CoInitialize() { return CoInitializeEx(COINIT_APARTMENTTHREADED); }

// Undoes one successful initialisation of this thread; the last one leaves the
// apartment. Without one it does nothing.
void CoUninitialize();

// Process-wide security: S_OK once, RPC_E_TOO_LATE for every later call.
// The stand-in keeps no security settings.
[[nodiscard]] HRESULT CoInitializeSecurity();

// The apartment the calling thread is in, if any. Objects of the stand-ins
// refuse creation (CO_E_NOTINITIALIZED) on a thread that is in none.
std::optional<ComApartment> CurrentComApartment();

// While set, CoInitializeEx fails with `result` and leaves the thread as it was
// (nullopt restores normal behaviour).
void SetCoInitializeFailureForTest(std::optional<HRESULT> result);

} // namespace Platform
