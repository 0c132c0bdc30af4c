// The resolution and refresh-rate hot keys of the displays plug-in: kept in
// the registry, stepping the current display's mode on the displays plug-in's
// thread, and the mode changes asked for from elsewhere.
#pragma once

#include "Vistrel/core/containers/DisplayHotKey.h"
#include "Vistrel/core/threads/WeakLink.h"

#include "Platform/display/DisplaySettings.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Lumira {

class IDisplay;
class IDisplaySettings;
class IProduct;
class IStorage;

class DisplaySettingManager {
public:
    static constexpr std::size_t KeyNameBuffer = 120;

    DisplaySettingManager(IProduct* owner, IDisplay* display, IDisplaySettings* settings);
    // Waits for a step or change still running on the displays' thread, then
    // gives every hot key back to the system.
    virtual ~DisplaySettingManager();
    DisplaySettingManager(const DisplaySettingManager&) = delete;
    DisplaySettingManager& operator=(const DisplaySettingManager&) = delete;

    virtual void Initialize() {}
    // False at once without modifiers. A refused key is kept (unregistered)
    // only for a type that had none.
    virtual bool SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey, std::string_view name);
    virtual bool GetHotKey(std::uint32_t type, DisplayHotKey& hotKey);
    virtual bool EnableHotKeys(bool enable);
    // The low and high words of WM_HOTKEY's second parameter.
    virtual void OnHotKey(std::uint32_t modifiers, std::uint32_t virtualKey);
    virtual bool LoadHotKey(std::uint32_t type, DisplayHotKey& hotKey);
    virtual bool SaveHotKey(std::uint32_t type, const DisplayHotKey& hotKey);
    // One resolution down, from the smallest to the largest.
    virtual void NextResolution();
    // The next higher rate of the resolution, from the highest to the lowest.
    virtual void NextRefreshRate();
    virtual void OnModeApplied(std::uint32_t, const Platform::DEVMODEW&) {}

    // "Ctrl + ", "Shift + ", "Alt + ", "Win + " as the modifiers say, then the key's name.
    static std::string GetHotKeyText(std::uint32_t modifiers, std::uint32_t virtualKey);

    bool PostApplyMode(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t refresh);
    // 0 keeps a value; false when nothing would change or the mode is refused.
    bool ApplyMode(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t refresh);

private:
    IStorage* Storage() const;

    IProduct* owner_;
    IDisplay* display_;
    IDisplaySettings* settings_;
    std::mutex mutex_;
    std::map<std::uint32_t, DisplayHotKey> hotKeys_;
    std::atomic<bool> enabled_{true};
    // The steps and changes queued on the displays' thread, which may outlive
    // this manager.
    WeakLinkOwner<DisplaySettingManager> link_{this};
};

} // namespace Lumira
