/*
 * Keeps one process-wide record of high contrast, its scheme and the theme behind a mutex, and
 * tells live objects when a test setter writes to it. Each settings object or theme listener owns
 * a Listener with its event, while the record holds only weak pointers to these. A setter writes
 * and collects the live listeners under the lock, then raises their events after releasing it.
 */
#include "Platform/xaml/AccessibilitySettings.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Platform::Xaml {

// Separate from the settings object so that a setter can keep the event alive through a raise. A
// null owner means the object has been destroyed and its event is to be skipped.
struct AccessibilitySettings::Listener {
    std::atomic<AccessibilitySettings*> owner{nullptr};
    EventSource<AccessibilitySettings&> changed;
};

struct ThemeListener::Listener {
    std::atomic<ThemeListener*> owner{nullptr};
    EventSource<ThemeListener&> changed;
};

namespace {

struct SystemSettings {
    std::mutex mutex;
    bool highContrast = false;
    std::string scheme = "High Contrast Black";
    ApplicationTheme theme = ApplicationTheme::Light;
    // Weak: a listener ends with its object, and a raise never reaches a dead one.
    std::vector<std::weak_ptr<AccessibilitySettings::Listener>> accessibility;
    std::vector<std::weak_ptr<ThemeListener::Listener>> themes;
};

SystemSettings& Settings()
{
    static SystemSettings settings;
    // The comma expression makes the registration part of a static's initializer, so it runs once,
    // on first use. A reset restores the starting values but raises no event and leaves the
    // listener lists alone.
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(settings.mutex);
                                        settings.highContrast = false;
                                        settings.scheme = "High Contrast Black";
                                        settings.theme = ApplicationTheme::Light;
                                    }),
                                    true);
    (void)registered;
    return settings;
}

// Call it with the settings mutex held, since it edits the list. A list of three with one expired
// entry shrinks to two and gives two strong pointers. lock() is still checked, because a
// destructor does not take the mutex and a listener can expire between the two steps.
template <class L>
std::vector<std::shared_ptr<L>> Live(std::vector<std::weak_ptr<L>>& list)
{
    std::vector<std::shared_ptr<L>> live;
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    for (auto& weak : list)
        if (auto strong = weak.lock())
            live.push_back(std::move(strong));
    return live;
}

} // namespace

AccessibilitySettings::AccessibilitySettings() : listener_(std::make_shared<Listener>())
{
    // Set before the listener enters the list, so that no setter finds it there without an owner.
    listener_->owner = this;
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    // Gone objects leave here too, so objects made again and again do not pile up.
    std::erase_if(settings.accessibility, [](const auto& weak) { return weak.expired(); });
    settings.accessibility.push_back(listener_);
}

AccessibilitySettings::~AccessibilitySettings()
{
    // The list entry is not removed here; it expires with listener_ and a later constructor or
    // setter drops it.
    listener_->owner = nullptr;
}

bool AccessibilitySettings::HighContrast() const
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.highContrast;
}

std::string AccessibilitySettings::HighContrastScheme() const
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.scheme;
}

EventSource<AccessibilitySettings&>& AccessibilitySettings::HighContrastChanged() { return listener_->changed; }

void SetHighContrastForTest(bool on, std::string scheme)
{
    std::vector<std::shared_ptr<AccessibilitySettings::Listener>> live;
    {
        auto& settings = Settings();
        std::lock_guard lock(settings.mutex);
        // The old values are not compared, so setting the same state again raises the event too.
        settings.highContrast = on;
        settings.scheme = std::move(scheme);
        live = Live(settings.accessibility);
    }
    // Raised without the lock because a handler may call HighContrast(), which takes the same
    // non-recursive mutex. The owner is read just before each raise, so an object destroyed by an
    // earlier handler is skipped.
    for (auto& listener : live)
        if (auto* owner = listener->owner.load())
            listener->changed.Raise(*owner);
}

ThemeListener::ThemeListener() : listener_(std::make_shared<Listener>())
{
    listener_->owner = this;
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    std::erase_if(settings.themes, [](const auto& weak) { return weak.expired(); });
    settings.themes.push_back(listener_);
}

ThemeListener::~ThemeListener()
{
    listener_->owner = nullptr;
}

ApplicationTheme ThemeListener::CurrentTheme() const
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.theme;
}

EventSource<ThemeListener&>& ThemeListener::ThemeChanged() { return listener_->changed; }

void SetApplicationThemeForTest(ApplicationTheme theme)
{
    std::vector<std::shared_ptr<ThemeListener::Listener>> live;
    {
        auto& settings = Settings();
        std::lock_guard lock(settings.mutex);
        settings.theme = theme;
        live = Live(settings.themes);
    }
    // As for high contrast, the lock is released by now, so a handler can call CurrentTheme() and
    // gets the new theme.
    for (auto& listener : live)
        if (auto* owner = listener->owner.load())
            listener->changed.Raise(*owner);
}

bool SystemHighContrast()
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.highContrast;
}

std::string SystemHighContrastScheme()
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.scheme;
}

ApplicationTheme SystemApplicationTheme()
{
    auto& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.theme;
}

} // namespace Platform::Xaml
