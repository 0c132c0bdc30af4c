/*
 * Holds the process's one captured window in an atomic, so swapping the capture and learning its
 * previous holder is a single step.
 */
#include "Platform/desktop/MouseCapture.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<HWND>& Captured()
{
    static std::atomic<HWND> captured{nullptr};
    // The static initialiser registers the reset once, at first use.
    static const bool registered = (RegisterProcessReset([] { captured = nullptr; }), true);
    (void)registered;
    return captured;
}

} // namespace

HWND SetCapture(HWND hwnd) { return Captured().exchange(hwnd); }

BOOL ReleaseCapture()
{
    Captured().store(nullptr);
    return TRUE;
}

HWND GetCapture() { return Captured().load(); }

} // namespace Platform
