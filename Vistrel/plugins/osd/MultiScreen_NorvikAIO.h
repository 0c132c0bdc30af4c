// The all-in-one line's multi-screen control: while the built-in panel shows
// an external input and a second display is attached, the second display
// becomes primary (or holds the pointer), and windows that come to the front
// on the panel are moved over to it; input 3 undoes this.
//
// Called from the on-screen-display plug-in's worker and from the thread
// that delivers system events: its state is kept under one lock.
#pragma once

#include "Vistrel/plugins/osd/MultiScreen.h"

#include <mutex>

namespace Lumira {

class MultiScreen_NorvikAIO : public MultiScreen {
public:
    static constexpr std::int32_t ComputerInput = 3;
    static constexpr int MinimumOverlap = 3;

    using MultiScreen::MultiScreen;

    // Finds plug-in 3 as IDisplay and plug-in 13 as ILumiraService.
    void Init();

    void Enable(bool on) override;
    bool HasSecondDisplay() override;
    void ApplyInput(std::uint32_t unused, std::int32_t input) override;
    void Engage() override;
    // A display change (1) releases the pointer until it is confined again.
    void OnSystemEvent(std::uint32_t type, const SystemEventArgs* args) override;
    bool IsWindowOnProductDisplay(HWND window) override;
    void OnForegroundWindow(const WinEventsHookArgs& args) override;

    // For the tests: whether the pointer is held and the primary display moved here.
    bool PointerConfined();
    bool PrimarySwitched();

private:
    // All below with mutex_ held.
    void Refresh();
    void ConfinePointer();
    void ReleasePointer();
    void RestartInputDevices();
    bool OnProductDisplay(HWND window) const;
    void MoveToOtherDisplay(HWND window);
    static bool IsTaskbarWindow(HWND window);
    bool HasOther() const { return otherDisplay_ != 0; }

    std::mutex mutex_;
    std::uint32_t otherDisplay_ = 0;
    std::uint32_t productDisplay_ = 0;
    RECT productRect_{};
    RECT otherRect_{};
    bool primarySwitched_ = false;
    bool pointerConfined_ = false;
};

} // namespace Lumira
