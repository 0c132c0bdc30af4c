// The application object's tray part: balloons are shown on a worker of its
// own, one after the other, so no caller waits for one. Each balloon is a job
// through the tray's weak link followed by a delay for its display time, so a
// worker left running by a stop that gave up never reaches a deleted tray and
// the tray's end never waits out a display time.
#pragma once

#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"

#include "Platform/core/WinTypes.h"

#include <atomic>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Lumira {

class TaskTray {
public:
    // The display time of a balloon asked for with 0.
    static constexpr std::uint32_t DefaultBalloonMs = 5000;
    // Vistrel's notification-area icon on the main window, and its callback.
    static constexpr UINT TrayIconId = 128;
    static constexpr UINT TrayCallbackMessage = 3246;

    // Creates and starts the tray's worker.
    TaskTray();
    virtual ~TaskTray();
    TaskTray(const TaskTray&) = delete;
    TaskTray& operator=(const TaskTray&) = delete;

    // Posts the balloon, and the wait for its display time behind it, to the
    // tray's worker when both texts are non-empty; always false: the caller
    // never learns whether it appeared.
    bool ShowBalloonAsync(std::string_view title, std::string_view text, std::uint32_t displayMs);

    // The entry the balloons change: the main window's icon.
    void SetEntry(HWND window, UINT iconId);

    // The main window's own balloon, titled "Norvik Vistrel", for 10000 ms;
    // false while "Messaging" is 0 or when the icon is not there.
    static bool ShowBalloon(std::string_view text);

    // Stops and deletes the worker (2000 ms); later balloons are dropped.
    void StopThread();
    bool HasThread() const;

protected:
    // On the tray's worker: changes the entry's balloon.
    virtual bool DoShowBalloon(std::string title, std::string text, std::uint32_t displayMs);

private:
    mutable std::mutex mutex_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<UINT> iconId_{0};
    std::unique_ptr<LumiraThread> thread_;
    // Cut once the worker has stopped; a derived tray stops it in its own
    // destructor first.
    WeakLinkOwner<TaskTray> link_{this};
};

} // namespace Lumira
