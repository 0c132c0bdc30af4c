/*
 * Checks that balloons queued while the tray's worker is busy are still shown, and in the order
 * they were requested. RecordingTray overrides the show step to record titles, and it stops the
 * worker inside the first balloon until Release opens a gate. The test queues two more balloons in
 * the meantime, opens the gate and waits for the last title before comparing the list.
 */
#include "Vistrel/core/system/TaskTray.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {
namespace {

// Holds the worker in the first balloon until the test lets it go.
class RecordingTray : public TaskTray {
public:
    ~RecordingTray() override
    {
        // The worker may still be waiting at the gate, so it has to be let go before StopThread.
        // Stopping it here keeps it from using members that are about to be destroyed.
        Release();
        StopThread();
    }

    std::future<void> FirstShown() { return firstShown_.get_future(); }
    std::future<void> Shown(const std::string& title)
    {
        std::lock_guard lock(mutex_);
        awaited_ = title;
        return awaitedShown_.get_future();
    }
    void Release()
    {
        // Both the test and the destructor call Release, and setting a promise twice throws.
        std::call_once(released_, [this] { release_.set_value(); });
    }
    std::vector<std::string> Titles()
    {
        std::lock_guard lock(mutex_);
        return titles_;
    }

protected:
    bool DoShowBalloon(std::string title, std::string, std::uint32_t) override
    {
        if (!first_) {
            first_ = true;
            firstShown_.set_value();
            // The wait comes before the lock is taken, so Shown can still lock the mutex while the
            // worker is held.
            gate_.wait();
        }
        std::lock_guard lock(mutex_);
        titles_.push_back(title);
        if (title == awaited_) {
            awaitedShown_.set_value();
        }
        return false;
    }

private:
    bool first_ = false;
    std::promise<void> firstShown_;
    std::promise<void> release_;
    // Must stay declared after release_, because members are initialised in declaration order and
    // this one takes its future from it.
    std::shared_future<void> gate_ = release_.get_future().share();
    std::once_flag released_;
    std::mutex mutex_;
    std::string awaited_;
    std::promise<void> awaitedShown_;
    std::vector<std::string> titles_;
};

class TaskTrayTest : public Platform::Testing::PlatformTest {};

TEST_F(TaskTrayTest, EveryBalloonShowsInTurnAlsoWhileTheWorkerIsBusy)
{
    RecordingTray tray;
    auto firstShown = tray.FirstShown();
    EXPECT_FALSE(tray.ShowBalloonAsync("first", "text", 1));
    firstShown.wait();

    // Requested while the worker is held, so "third" cannot be shown before it is being waited
    // for.
    auto lastShown = tray.Shown("third");
    EXPECT_FALSE(tray.ShowBalloonAsync("second", "text", 1));
    EXPECT_FALSE(tray.ShowBalloonAsync("third", "text", 1));
    tray.Release();
    lastShown.wait();

    EXPECT_EQ(tray.Titles(), (std::vector<std::string>{"first", "second", "third"}));
}

} // namespace
} // namespace Lumira
