// The display-service plug-in's window operations for tests: each call is
// logged with the clock's tick and carried out on this desktop, as the
// plug-in does while the service's helper window is missing; `refuse` makes
// them fail. The plug-in's other requests answer false.
#pragma once

#include "Vistrel/core/features/ILumiraService.h"

#include "Platform/core/Clock.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Lumira::Testing {

// Log's callers fill the first four fields by position, so their order must stay as it is. `tick`
// comes last because Log sets it.
struct WindowServiceCall {
    std::string operation; // "SetWindowPos", "SetWindowPlacement" or "RestoreWindow"
    HWND window = nullptr;
    RECT rect{};           // x, y, x + width, y + height; the placement's normal rectangle
    UINT flags = 0;        // SetWindowPos flags; the placement's show command
    std::uint64_t tick = 0;
};

// `mutex_` guards the call list and the key-state counter, so a test can read both while another
// thread uses the service.
class WindowServiceDouble : public ILumiraService {
public:
    bool refuse = false;
    // Set: the key state the service sees, whatever this desktop's is. Set before the service is asked.
    std::optional<std::int16_t> keyState;

    // Returns a copy, so the caller can walk it without the lock while new calls are being added.
    std::vector<WindowServiceCall> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties the call list only; the count from KeyStateAsks goes on.
    void ClearCalls()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // Logged before `refuse` is looked at, so refused calls appear in Calls too. With `refuse` set
    // the window isn't touched, as the second half of the condition isn't evaluated.
    bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override
    {
        // Position and size become edges: x 10, y 20, width 300, height 200 is logged as 10, 20,
        // 310, 220.
        Log({"SetWindowPos", window, RECT{x, y, x + width, y + height}, flags});
        return !refuse && Platform::SetWindowPos(window, insertAfter, x, y, width, height, flags) != FALSE;
    }
    bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) override
    {
        Log({"SetWindowPlacement", window, placement.rcNormalPosition, placement.showCmd});
        return !refuse && Platform::SetWindowPlacement(window, &placement) != FALSE;
    }
    // One log entry whichever way the restore is done, with an empty rectangle and no flags.
    bool RestoreWindow(HWND window) override
    {
        Log({"RestoreWindow", window, RECT{}, 0});
        if (refuse) {
            return false;
        }
        if (Platform::IsIconic(window)) {
            return Platform::OpenIcon(window) != FALSE;
        }
        // A window that isn't minimised keeps its place and size. The null insert-after is
        // HWND_TOP and SWP_NOZORDER isn't given, so the call brings the window to the top of the
        // order.
        return Platform::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE) != FALSE;
    }
    // Answers true in both cases and ignores `refuse`. Each ask is counted, whether the state
    // comes from `keyState` or from the desktop.
    bool GetAsyncKeyState(std::int32_t virtualKey, std::int16_t& state) override
    {
        {
            std::lock_guard lock(mutex_);
            ++keyStateAsks_;
            // Tests whether a state was set, not its value, so a `keyState` of 0 is returned as a
            // key that is up and the desktop isn't asked. The lock ends with this block, before
            // the desktop is read.
            if (keyState) {
                state = *keyState;
                return true;
            }
        }
        state = Platform::GetAsyncKeyState(virtualKey);
        return true;
    }
    int KeyStateAsks() const
    {
        std::lock_guard lock(mutex_);
        return keyStateAsks_;
    }
    bool IsHelperWindowPresent() override { return false; }

    // From here on the requests fail without a log entry, so they don't show in Calls, and output
    // arguments keep the caller's values.
    bool SendTexts3(std::string_view, std::string_view, std::string_view) override { return false; }
    bool SendCommandText(std::string_view) override { return false; }
    bool WriteMachineRegistryString(std::string_view, std::string_view, std::string_view) override { return false; }
    bool HitTestCursor(HWND, std::uint32_t&) override { return false; }
    bool HitTestPoint(HWND, std::int32_t, std::int32_t, std::uint32_t&) override { return false; }
    bool PostWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return false; }
    bool SetTopMost(HWND, bool) override { return false; }
    bool ShowWindow(HWND, int) override { return false; }
    bool SendValues15(std::uint32_t, std::uint32_t) override { return false; }
    bool QueryPair25(std::uint32_t&, std::uint32_t&) override { return false; }
    bool SendValue16(std::int16_t) override { return false; }
    bool SendValue17(std::uint32_t) override { return false; }
    bool SendRequest18() override { return false; }
    bool SendValues19(std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    bool SendScalerRects(std::span<const RECT>) override { return false; }
    bool RestartInputDevices(std::int32_t, std::int32_t) override { return false; }
    bool IsServiceInstalled() override { return false; }
    bool genCertificate(std::string_view) override { return false; }
    bool SendFlag13(bool) override { return false; }
    bool SendFlag14(bool) override { return false; }
    bool SendFlag20(bool) override { return false; }
    bool SendFlag21(bool) override { return false; }
    bool SendFlag22(bool) override { return false; }
    bool SendFlag23(bool) override { return false; }
    bool SendFlag24(bool) override { return false; }
    bool SendRect26(std::uint32_t, const RECT&) override { return false; }
    bool SendRect27(const RECT&) override { return false; }
    bool SendValues28(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return false;
    }
    bool SendValues29(std::uint32_t, std::uint32_t) override { return false; }
    bool SendValues30(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    bool SendFlag31(bool) override { return false; }

private:
    // Takes the call by value and stamps its own copy with the tick, so callers leave that field
    // at 0. The lock is held only for the append.
    void Log(WindowServiceCall call)
    {
        call.tick = Platform::GetClock().TickCount64();
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    // Mutable so that the const readers Calls and KeyStateAsks can lock it.
    mutable std::mutex mutex_;
    std::vector<WindowServiceCall> calls_;
    int keyStateAsks_ = 0;
};

} // namespace Lumira::Testing
