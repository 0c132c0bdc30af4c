// The system's splash screen of one activation: where its image sits in the
// window and the Dismissed event, raised once when the system takes it away
// (a test dismisses it). Handlers may run on any thread.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Window.h"

#include <atomic>
#include <mutex>

namespace Platform::Xaml {

class SplashScreen {
public:
    explicit SplashScreen(Rect imageLocation = {0, 0, 620, 300}) : imageLocation_(imageLocation) {}
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    Rect ImageLocation() const;
    EventSource<SplashScreen&> Dismissed;

    // As the system: moves the image (a resized window), takes the screen away.
    void SetImageLocationForTest(Rect location);
    void Dismiss();
    bool IsDismissed() const { return dismissed_; }

private:
    mutable std::mutex mutex_;
    Rect imageLocation_;
    std::atomic<bool> dismissed_{false};
};

} // namespace Platform::Xaml
