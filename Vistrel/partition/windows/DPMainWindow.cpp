/*
 * Holds one window handle in an atomic made on first use, which also registers the reset that
 * nulls it, so callers need no lock.
 */
#include "Vistrel/partition/windows/DPMainWindow.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>

namespace Lumira::DPMainWindow {

namespace {

std::atomic<HWND>& Handle()
{
    static std::atomic<HWND> handle{nullptr};
    static const bool registered = (Platform::RegisterProcessReset([] { Set(nullptr); }), true);
    (void)registered;
    return handle;
}

} // namespace

HWND Get() { return Handle().load(); }

void Set(HWND window) { Handle().store(window); }

} // namespace Lumira::DPMainWindow
