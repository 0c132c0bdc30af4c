// The application object's tray part: balloons are shown on a worker of its
// own, one after the other, so no caller waits for one.
#pragma once

#include "Vistrel/core/threads/LumiraThread.h"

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

    // Creates and starts the tray's worker.
    TaskTray();
    virtual ~TaskTray();
    TaskTray(const TaskTray&) = delete;
    TaskTray& operator=(const TaskTray&) = delete;

    // Posts the balloon to the tray's worker when both texts are non-empty;
    // always false: the caller never learns whether it appeared.
    bool ShowBalloonAsync(std::string_view title, std::string_view text, std::uint32_t displayMs);

    // Stops and deletes the worker (2000 ms); later balloons are dropped.
    void StopThread();
    bool HasThread() const;

protected:
    // On the tray's worker. The notification-area entry is not there yet, so
    // nothing is shown; the worker is held for the display time all the same,
    // which keeps balloons from overlapping.
    virtual bool DoShowBalloon(std::string title, std::string text, std::uint32_t displayMs);

private:
    mutable std::mutex mutex_;
    std::unique_ptr<LumiraThread> thread_;
};

} // namespace Lumira
