/*
 * Steps through a display's resolutions and refresh rates by hot key, and applies modes for other
 * callers. A key press enters at OnHotKey, which finds the matching entry and hands NextResolution
 * or NextRefreshRate to the display thread; both read the current mode, pick its neighbour in the
 * list and finish in ApplyMode, which PostApplyMode reaches through a job as well. The map of hot
 * keys is guarded by mutex_, which is released before the owner, the storage or the display is
 * called. Jobs hold link_ rather than a plain pointer, and the destructor cuts it first.
 */
#include "Vistrel/plugins/displays/DisplaySettingManager.h"

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T4.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/HotKeys.h"
#include "Platform/desktop/KeyNames.h"

#include <charconv>
#include <vector>

namespace Lumira {

namespace {

struct HotKeyValues {
    std::string_view modifiers;
    std::string_view virtualKey;
    std::string_view name;
};

// Null for any other type, which makes LoadHotKey and SaveHotKey give false. The tables are
// static, so the returned pointer stays valid.
const HotKeyValues* ValuesOf(std::uint32_t type)
{
    static constexpr HotKeyValues resolution{"HOTKEY_DISP_RES_MOD", "HOTKEY_DISP_RES_VK", "HOTKEY_DISP_RES_NAME"};
    static constexpr HotKeyValues refresh{"HOTKEY_DISP_FREQ_MOD", "HOTKEY_DISP_FREQ_VK", "HOTKEY_DISP_FREQ_NAME"};
    return type == IDisplaySettings::ResolutionHotKey ? &resolution
           : type == IDisplaySettings::RefreshRateHotKey ? &refresh
                                                         : nullptr;
}

// At most that many characters, never cutting one apart.
std::string FirstCharacters(std::string_view text, std::size_t characters)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // falls on the first byte of a character. With a limit of 2, "aéb" is cut before the b and
        // keeps three bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characters) {
            return std::string(text.substr(0, i));
        }
    }
    return std::string(text);
}

// Leading decimal digits; 0 for none.
std::uint32_t ToNumber(const std::string& text)
{
    std::uint32_t value = 0;
    // from_chars leaves value at 0 when there is no digit or the number does not fit 32 bits;
    // "12x" gives 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Keys such as the arrows, Insert and Delete share scan codes with the number pad; without the
// extended bit GetKeyNameText would name the number pad's key.
bool IsExtendedKey(std::uint32_t virtualKey)
{
    return (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46 || virtualKey == 111 ||
           virtualKey == 144;
}

} // namespace

DisplaySettingManager::DisplaySettingManager(IProduct* owner, IDisplay* display, IDisplaySettings* settings)
    : owner_(owner), display_(display), settings_(settings)
{
}

DisplaySettingManager::~DisplaySettingManager()
{
    link_.Cut();
    std::map<std::uint32_t, DisplayHotKey> hotKeys;
    {
        std::lock_guard lock(mutex_);
        hotKeys.swap(hotKeys_);
    }
    for (const auto& [type, hotKey] : hotKeys) {
        if (owner_) {
            owner_->UnregisterHotKey(static_cast<std::int32_t>(type));
        }
    }
}

// The owner serves as the storage too if its class implements IStorage; otherwise, or without an
// owner, this is null and callers have to check.
IStorage* DisplaySettingManager::Storage() const { return dynamic_cast<IStorage*>(owner_); }

bool DisplaySettingManager::SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey,
                                      std::string_view name)
{
    if (modifiers == 0 || !owner_) {
        return false;
    }
    DisplayHotKey hotKey;
    hotKey.modifiers = modifiers;
    hotKey.virtualKey = virtualKey;
    hotKey.name = FirstCharacters(name, DisplayHotKey::MaxName);
    if (owner_->RegisterHotKey(static_cast<std::int32_t>(type), modifiers, virtualKey)) {
        hotKey.registered = true;
        {
            std::lock_guard lock(mutex_);
            hotKeys_[type] = hotKey;
        }
        SaveHotKey(type, hotKey);
        return true;
    }
    bool keep = false;
    {
        std::lock_guard lock(mutex_);
        // emplace does not overwrite: after a failed registration an existing hot key of that type
        // stays as it was, and the new one is kept and saved only if the type had none. The answer
        // is false either way.
        keep = hotKeys_.emplace(type, hotKey).second;
    }
    if (keep) {
        SaveHotKey(type, hotKey);
    }
    return false;
}

bool DisplaySettingManager::GetHotKey(std::uint32_t type, DisplayHotKey& hotKey)
{
    std::lock_guard lock(mutex_);
    const auto found = hotKeys_.find(type);
    if (found == hotKeys_.end()) {
        return false;
    }
    hotKey = found->second;
    return true;
}

bool DisplaySettingManager::EnableHotKeys(bool enable)
{
    // Only a switch that OnHotKey looks at; the registrations with the owner stay in place.
    enabled_ = enable;
    return true;
}

void DisplaySettingManager::OnHotKey(std::uint32_t modifiers, std::uint32_t virtualKey)
{
    if (!enabled_ || !display_) {
        return;
    }
    const auto matches = [&](std::uint32_t type) {
        std::lock_guard lock(mutex_);
        const auto found = hotKeys_.find(type);
        return found != hotKeys_.end() && found->second.modifiers == modifiers && found->second.virtualKey == virtualKey;
    };
    const auto step = [this](void (DisplaySettingManager::*next)()) {
        auto job = std::make_shared<MemberFuncJob<DisplaySettingManager>>(link_.Link(), next);
        display_->RunOnDisplayThread(Delegate(std::move(job)), nullptr);
    };
    // Tried first, so the resolution wins if both types hold the same combination.
    if (matches(IDisplaySettings::ResolutionHotKey)) {
        step(&DisplaySettingManager::NextResolution);
    } else if (matches(IDisplaySettings::RefreshRateHotKey)) {
        step(&DisplaySettingManager::NextRefreshRate);
    }
}

// Both numbers are required, the name is not: without a stored one it is built from the key. The
// result is only handed back, neither registered nor put in the map, and hotKey is untouched on
// false.
bool DisplaySettingManager::LoadHotKey(std::uint32_t type, DisplayHotKey& hotKey)
{
    const HotKeyValues* values = ValuesOf(type);
    IStorage* storage = Storage();
    std::string modifiers, virtualKey;
    if (!values || !storage || !storage->GetString(IStorage::UserHive, values->modifiers, modifiers, {}) ||
        !storage->GetString(IStorage::UserHive, values->virtualKey, virtualKey, {})) {
        return false;
    }
    hotKey.modifiers = ToNumber(modifiers);
    hotKey.virtualKey = ToNumber(virtualKey);
    std::string name;
    if (!storage->GetString(IStorage::UserHive, values->name, name, {})) {
        name = GetHotKeyText(hotKey.modifiers, hotKey.virtualKey);
    }
    hotKey.name = FirstCharacters(name, DisplayHotKey::MaxName);
    return true;
}

bool DisplaySettingManager::SaveHotKey(std::uint32_t type, const DisplayHotKey& hotKey)
{
    const HotKeyValues* values = ValuesOf(type);
    IStorage* storage = Storage();
    if (!values || !storage) {
        return false;
    }
    storage->SetString(IStorage::UserHive, values->modifiers, std::to_string(hotKey.modifiers), {});
    storage->SetString(IStorage::UserHive, values->virtualKey, std::to_string(hotKey.virtualKey), {});
    storage->SetString(IStorage::UserHive, values->name, hotKey.name, {});
    return true;
}

std::string DisplaySettingManager::GetHotKeyText(std::uint32_t modifiers, std::uint32_t virtualKey)
{
    std::string text;
    if (modifiers & MOD_CONTROL) {
        text += "Ctrl + ";
    }
    if (modifiers & MOD_SHIFT) {
        text += "Shift + ";
    }
    if (modifiers & MOD_ALT) {
        text += "Alt + ";
    }
    if (modifiers & MOD_WIN) {
        text += "Win + ";
    }
    UINT scanCode = Platform::MapVirtualKeyW(virtualKey, Platform::MAPVK_VK_TO_VSC);
    if (IsExtendedKey(virtualKey)) {
        scanCode |= 0x100;
    }
    char16_t name[KeyNameBuffer] = {};
    // GetKeyNameText wants the scan code in bits 16 to 23 and the extended flag in bit 24: for the
    // left arrow 0x4B with 0x100 is 0x14B, shifted 0x014B0000. On failure the length is 0 and the
    // text ends after the modifiers.
    const int length = Platform::GetKeyNameTextW(static_cast<LONG>(scanCode << 16), name, static_cast<int>(KeyNameBuffer));
    return text + Platform::Utf16ToUtf8(std::u16string_view(name, static_cast<std::size_t>(length > 0 ? length : 0)));
}

void DisplaySettingManager::NextResolution()
{
    if (!display_ || !settings_) {
        return;
    }
    const std::uint32_t display = display_->GetCurrentDisplay();
    Platform::DEVMODEW current;
    if (!settings_->GetCurrentDisplayMode(display, current)) {
        return;
    }
    std::vector<DisplaySetting> modes;
    settings_->GetModeList(display, modes);
    // Walks the list backwards; i-- > 0 ends the loop before the unsigned index can wrap. The next
    // resolution is the entry before the current one, and the first wraps to the last: with three
    // entries 2 goes to 1, 1 to 0 and 0 to 2. A current size missing from the list changes
    // nothing.
    for (std::size_t i = modes.size(); i-- > 0;) {
        if (modes[i].width == current.dmPelsWidth && modes[i].height == current.dmPelsHeight) {
            const DisplaySetting& next = i == 0 ? modes.back() : modes[i - 1];
            ApplyMode(display, static_cast<std::int32_t>(next.width), static_cast<std::int32_t>(next.height), 0);
            return;
        }
    }
}

void DisplaySettingManager::NextRefreshRate()
{
    if (!display_ || !settings_) {
        return;
    }
    const std::uint32_t display = display_->GetCurrentDisplay();
    Platform::DEVMODEW current;
    if (!settings_->GetCurrentDisplayMode(display, current)) {
        return;
    }
    std::vector<DisplaySetting> modes;
    settings_->GetModeList(display, modes);
    for (std::size_t i = modes.size(); i-- > 0;) {
        if (modes[i].width != current.dmPelsWidth || modes[i].height != current.dmPelsHeight) {
            continue;
        }
        std::vector<std::uint32_t> rates;
        modes[i].GetRefreshRates(rates);
        for (std::size_t r = 0; r < rates.size(); ++r) {
            if (rates[r] == current.dmDisplayFrequency) {
                // With rates 60, 120 and 144, 144 goes back to 60. A single rate gives itself,
                // which ApplyMode turns down as no change. The zero size below keeps the present
                // one.
                const std::uint32_t next = r + 1 < rates.size() ? rates[r + 1] : rates.front();
                ApplyMode(display, 0, 0, static_cast<std::int32_t>(next));
                return;
            }
        }
        return;
    }
}

bool DisplaySettingManager::PostApplyMode(std::uint32_t display, std::int32_t width, std::int32_t height,
                                          std::int32_t refresh)
{
    if (!display_) {
        return false;
    }
    using Change = MemberFuncJob_T4<DisplaySettingManager, bool, std::uint32_t, std::int32_t, std::int32_t, std::int32_t>;
    auto change =
        std::make_shared<Change>(link_.Link(), &DisplaySettingManager::ApplyMode, display, width, height, refresh);
    // This is the answer of RunOnDisplayThread; the bool of ApplyMode is not read here.
    return display_->RunOnDisplayThread(Delegate(std::move(change)), nullptr);
}

// Zero means leave as is, and a size counts only if both width and height are given. From 1920 by
// 1080 at 60 Hz, a call with 0, 0 and 144 flags DM_DISPLAYFREQUENCY alone. When nothing differs it
// gives false and no mode is set.
bool DisplaySettingManager::ApplyMode(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t refresh)
{
    Platform::DEVMODEW current;
    if (!settings_ || !settings_->GetCurrentDisplayMode(display, current)) {
        return false;
    }
    // Starting from the current mode keeps the present values in the unflagged members, also for
    // OnModeApplied.
    Platform::DEVMODEW mode = current;
    mode.dmFields = 0;
    if (width != 0 && height != 0 &&
        (static_cast<DWORD>(width) != current.dmPelsWidth || static_cast<DWORD>(height) != current.dmPelsHeight)) {
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmFields |= Platform::DM_PELSWIDTH | Platform::DM_PELSHEIGHT;
    }
    if (refresh != 0 && static_cast<DWORD>(refresh) != current.dmDisplayFrequency) {
        mode.dmDisplayFrequency = static_cast<DWORD>(refresh);
        mode.dmFields |= Platform::DM_DISPLAYFREQUENCY;
    }
    if (mode.dmFields == 0) {
        return false;
    }
    if (!settings_->ApplyDisplayMode(display, mode)) {
        return false;
    }
    OnModeApplied(display, mode);
    return true;
}

} // namespace Lumira
