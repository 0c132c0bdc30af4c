// A worker that owns a hidden message-only window and runs its jobs from that
// window's message loop, so jobs may create and drive windows. Posting, kinds,
// sequence numbers, supersession and Execute are those of LumiraThread.
#pragma once

#include "Vistrel/core/threads/LumiraThread.h"

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Lumira {

class LumiraUiThread : public LumiraThread {
public:
    // A stop looks for the end of the thread first after 100 ms, then up to ten
    // times 200 ms apart: about 1.9 seconds in all, whatever wait is given.
    static constexpr std::uint32_t FirstStopCheckMs = 100;
    static constexpr std::uint32_t StopCheckIntervalMs = 200;
    static constexpr std::uint32_t StopChecks = 10;
    static constexpr std::uint32_t StopGiveUpMs = FirstStopCheckMs + (StopChecks - 1) * StopCheckIntervalMs;

    LumiraUiThread();
    // Stops a thread still running.
    ~LumiraUiThread() override;

    void Start() override;
    // Posts WM_QUIT to the window and waits for the thread to end. When it has
    // not ended in time (a wait of 0 does not wait), it is left to end on its
    // own: it takes no more posts, counts as stopped and the stop is logged.
    // Work still queued when WM_QUIT arrives is not run.
    void Stop(std::uint32_t waitMs) override;
    // Queues the operation and asks the window to run queued work.
    bool Enqueue(const std::shared_ptr<WorkOperation>& operation, WorkerState::Queue queue) override;

    // The message-only window; null until the thread has made it.
    HWND GetWindow() const;

private:
    // What the thread shares with this object; it outlives a thread left
    // running after a stop, so that thread never touches a deleted object.
    struct Shared {
        std::atomic<HWND> window{nullptr};
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };

    static void ThreadProc(std::shared_ptr<WorkerState> state, std::shared_ptr<Shared> shared);
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void RunQueuedWork(HWND hwnd);

    std::shared_ptr<Shared> CurrentShared() const;
    // Refuses posts and asks the window's loop to end.
    void CloseAndQuit(const std::shared_ptr<Shared>& shared);

    mutable std::mutex sharedMutex_;
    std::shared_ptr<Shared> shared_;
};

} // namespace Lumira
