/*
 * Keeps one record for the whole process about the overlay windows: a preview handle, a map from
 * grid window to display index, and three flags. The handle and the map are copied out under one
 * mutex, so no caller works on them while holding the lock; the flags are atomics and are read or
 * exchanged without it. A process reset puts the record back to its starting values.
 */
#include "Vistrel/partition/PartitionOverlayWindows.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <mutex>

namespace Lumira::PartitionOverlay {

namespace {

struct State {
    std::mutex mutex;
    HWND preview = nullptr;
    std::map<HWND, std::uint32_t> grids;
    std::atomic<bool> previewShown{false};
    std::atomic<bool> customising{false};
    std::atomic<bool> pendingClick{false};
};

State& TheState()
{
    static State state;
    // A static local is initialised once, so the callback is registered one time however often the
    // state is asked for.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        State& s = TheState();
                                        std::lock_guard lock(s.mutex);
                                        s.preview = nullptr;
                                        s.grids.clear();
                                        s.previewShown = false;
                                        s.customising = false;
                                        s.pendingClick = false;
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

HWND Create(HWND) { return nullptr; }

HWND PreviewWindow()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.preview;
}

std::map<HWND, std::uint32_t> GridWindows()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.grids;
}

HWND GridWindowOf(std::uint32_t display)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // The map is keyed by window, so this walks it in handle order; if two windows carry the same
    // index, the first wins.
    for (const auto& [window, index] : s.grids) {
        if (index == display) {
            return window;
        }
    }
    return nullptr;
}

std::uint32_t DisplayOfGridWindow(HWND window)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    auto it = s.grids.find(window);
    return it == s.grids.end() ? 0 : it->second;
}

bool ExchangePreviewShown(bool shown) { return TheState().previewShown.exchange(shown); }
bool Customising() { return TheState().customising.load(); }
bool ExchangeCustomising(bool customising) { return TheState().customising.exchange(customising); }
void SetPendingClick() { TheState().pendingClick = true; }
// Reading and clearing are one atomic step, so a pending click is handed to one caller only.
bool TakePendingClick() { return TheState().pendingClick.exchange(false); }

} // namespace Lumira::PartitionOverlay
