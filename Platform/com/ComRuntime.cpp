/*
 * Tracks for each thread how often COM was initialised and in which apartment, using thread-local
 * state that needs no lock. The forced failure and the security flag are process-wide instead,
 * guarded by a mutex and an atomic.
 */
#include "Platform/com/ComRuntime.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <mutex>

namespace Platform {

namespace {

struct ThreadApartment {
    int initCount = 0;
    ComApartment apartment = ComApartment::MultiThreaded;
};

thread_local ThreadApartment t_apartment;

std::mutex g_knobMutex;
std::optional<HRESULT> g_initFailure;
std::atomic<bool> g_securityInitialised{false};

// Security may be set up again and CoInitializeEx no longer fails. Only the
// resetting thread's apartment is left: the test's own thread, which lives on.
const bool g_comResets = (RegisterProcessReset([] {
    {
        std::lock_guard lock(g_knobMutex);
        g_initFailure.reset();
    }
    g_securityInitialised = false;
    t_apartment = ThreadApartment{};
}), true);

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

} // namespace

HRESULT CoInitializeEx(DWORD coInit)
{
    {
        // The forced failure comes before any other check and leaves the thread's count alone, so
        // there is nothing to balance.
        std::lock_guard lock(g_knobMutex);
        if (g_initFailure) {
            return *g_initFailure;
        }
    }
    if ((coInit & ~kKnownFlags) != 0) {
        return E_INVALIDARG;
    }
    // COINIT_MULTITHREADED is 0, so the multithreaded apartment is recognised by the missing
    // apartment bit.
    const ComApartment wanted = (coInit & COINIT_APARTMENTTHREADED) != 0 ? ComApartment::SingleThreaded
                                                                         : ComApartment::MultiThreaded;
    ThreadApartment& state = t_apartment;
    if (state.initCount == 0) {
        state.apartment = wanted;
        state.initCount = 1;
        return S_OK;
    }
    // Single-threaded twice gives S_OK, then S_FALSE, with a count of 2. A multithreaded request
    // now fails and leaves it at 2, so two CoUninitialize calls are still needed.
    if (state.apartment != wanted) {
        return RPC_E_CHANGED_MODE;
    }
    ++state.initCount;
    return S_FALSE;
}

void CoUninitialize()
{
    ThreadApartment& state = t_apartment;
    if (state.initCount > 0) {
        // The apartment value stays behind at zero, but it is not read until the next
        // initialisation has overwritten it.
        --state.initCount;
    }
}

HRESULT CoInitializeSecurity()
{
    // The atomic exchange lets exactly one of several simultaneous callers see false and get S_OK.
    return g_securityInitialised.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

std::optional<ComApartment> CurrentComApartment()
{
    const ThreadApartment& state = t_apartment;
    if (state.initCount == 0) {
        return std::nullopt;
    }
    return state.apartment;
}

void SetCoInitializeFailureForTest(std::optional<HRESULT> result)
{
    std::lock_guard lock(g_knobMutex);
    g_initFailure = result;
}

} // namespace Platform
