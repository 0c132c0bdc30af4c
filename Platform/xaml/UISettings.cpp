/*
 * Keeps one process-wide record of colours and text scale, which every settings object reads under
 * a single mutex. Each object registers a shared listener that the record holds weakly, and a
 * scale change locks the live listeners, then raises their events from a worker thread. A process
 * reset restores the defaults but leaves the listeners registered, since their objects may still
 * be in use.
 */
#include "Platform/xaml/UISettings.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Xaml {

// Held apart from its settings object so that a raise in progress can keep the event alive by
// shared pointer while the object itself goes away. A null owner marks the object as gone.
struct UISettings::Listener {
    std::atomic<UISettings*> owner{nullptr};
    EventSource<UISettings&> changed;
};

namespace {

constexpr Color DefaultAccent{255, 0, 120, 215};
// The system's own bounds of the text size setting.
constexpr double MinTextScale = 1.0;
constexpr double MaxTextScale = 2.25;

struct SystemUI {
    std::mutex mutex;
    // Holds only colours that were set explicitly; a type without an entry falls back to the
    // defaults in GetColorValue.
    std::map<UIColorType, Color> set;
    double textScale = 1.0;
    // Weak: a listener ends with its object, and a raise never reaches a dead one.
    std::vector<std::weak_ptr<UISettings::Listener>> listeners;
};

SystemUI& System()
{
    static SystemUI system;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(system.mutex);
                                        system.set.clear();
                                        system.textScale = 1.0;
                                    }),
                                    true);
    (void)registered;
    return system;
}

} // namespace

UISettings::UISettings() : listener_(std::make_shared<Listener>())
{
    listener_->owner = this;
    auto& system = System();
    std::lock_guard lock(system.mutex);
    // Expired entries are dropped at each registration, so the list does not grow as objects come
    // and go.
    std::erase_if(system.listeners, [](const auto& weak) { return weak.expired(); });
    system.listeners.push_back(listener_);
}

UISettings::~UISettings()
{
    // Cleared before the handlers, so a raise that loads the owner from here on finds null and
    // skips this listener.
    listener_->owner = nullptr;
    listener_->changed.Clear();
}

Color UISettings::GetColorValue(UIColorType type) const
{
    auto& system = System();
    std::lock_guard lock(system.mutex);
    if (auto found = system.set.find(type); found != system.set.end())
        return found->second;
    switch (type) {
    case UIColorType::Background:
        return Colors::White;
    case UIColorType::Foreground:
        return Colors::Black;
    default:
        // Every accent shade shares this one colour until it is set on its own.
        return DefaultAccent;
    }
}

double UISettings::TextScaleFactor() const
{
    auto& system = System();
    std::lock_guard lock(system.mutex);
    return system.textScale;
}

EventSource<UISettings&>& UISettings::TextScaleFactorChanged() { return listener_->changed; }

void SetUIColorForTest(UIColorType type, Color color)
{
    auto& system = System();
    std::lock_guard lock(system.mutex);
    system.set.insert_or_assign(type, color);
}

void SetSystemDarkForTest(bool dark)
{
    SetUIColorForTest(UIColorType::Background, dark ? Colors::Black : Colors::White);
    SetUIColorForTest(UIColorType::Foreground, dark ? Colors::White : Colors::Black);
}

void SetTextScaleFactorForTest(double factor)
{
    auto& system = System();
    std::vector<std::shared_ptr<UISettings::Listener>> live;
    {
        std::lock_guard lock(system.mutex);
        // A factor of 3 is stored as 2.25 and 0.5 as 1. The event follows even when the stored
        // value stays the same.
        system.textScale = std::clamp(factor, MinTextScale, MaxTextScale);
        std::erase_if(system.listeners, [](const auto& weak) { return weak.expired(); });
        // Strong references are gathered under the lock but the events are raised after it is
        // released: a handler that reads TextScaleFactor takes the same mutex, which is not
        // recursive.
        for (auto& weak : system.listeners)
            if (auto strong = weak.lock())
                live.push_back(std::move(strong));
    }
    // A thread of its own, as the system's notification arrives off the UI thread.
    std::thread worker([&live] {
        for (auto& listener : live) {
            // The try sits inside the loop so that an exception from one object's handlers does
            // not keep the other objects from being notified.
            try {
                if (auto* owner = listener->owner.load())
                    listener->changed.Raise(*owner);
            } catch (...) {
                // A handler that throws must not end the process from this thread.
            }
        }
    });
    // The worker uses the local list by reference, so it must finish before this function returns.
    // A handler must therefore not wait for the calling thread.
    worker.join();
}

} // namespace Platform::Xaml
