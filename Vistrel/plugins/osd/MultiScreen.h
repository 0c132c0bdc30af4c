// What the on-screen-display plug-in asks of the displays while its product
// display shows another device's picture: the computer stays usable on a
// second display. The base keeps the enabled flag and ignores windows; the
// all-in-one line's variant (MultiScreen_NorvikAIO) does the work.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/core/WinTypes.h"

namespace Lumira {

class IDisplay;
class ILumiraService;
class IProduct;
class SystemEventArgs;
class WinEventsHookArgs;

class MultiScreen {
public:
    explicit MultiScreen(IProduct* product) : product_(product) {}
    virtual ~MultiScreen() = default;
    MultiScreen(const MultiScreen&) = delete;
    MultiScreen& operator=(const MultiScreen&) = delete;

    // Enabled only with a second display.
    virtual void Enable(bool on);
    virtual bool HasSecondDisplay();
    // The first argument is not used.
    virtual void ApplyInput(std::uint32_t unused, std::int32_t input) = 0;
    virtual void Engage() = 0;
    // Foreground changes (6) while enabled reach OnForegroundWindow.
    virtual void OnSystemEvent(std::uint32_t type, const SystemEventArgs* args);
    virtual bool IsWindowOnProductDisplay(HWND window);
    virtual void OnForegroundWindow(const WinEventsHookArgs& args);

    bool IsEnabled() const { return enabled_.load() != 0; }

protected:
    IProduct* product_;
    IDisplay* displays_ = nullptr;
    ILumiraService* service_ = nullptr;
    std::atomic<std::int32_t> enabled_{0};
};

} // namespace Lumira
