// The partition message thread: takes the process-wide queue's messages one
// at a time, in posting order, and carries each out through the partition
// manager and the window tracker. While it is stopped, posted messages wait
// in the queue and are carried out, oldest first, after the next start.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Lumira {

class IWindowTracker;

class DPMsgDispatcher {
public:
    // The longest a delay message holds the thread.
    static constexpr std::uint32_t MaxDelayMs = 3000;
    // How often a drag start looks again whether the mouse has moved.
    static constexpr std::uint32_t MousePollMs = 50;
    static constexpr std::uint32_t DisplayChangeSettleMs = 500;

    struct Hooks {
        // The plug-in's layout type of a display index.
        std::function<int(std::uint32_t)> layoutTypeOf;
        // "SnapToGrid" for a window just snapped.
        std::function<void(HWND)> snapped;
        // Builds the window tracker at the start; without it the current
        // tracker is left as it is.
        std::function<std::shared_ptr<IWindowTracker>()> makeTracker;
        // The display service's view of a key (GetAsyncKeyState's form), asked
        // when the local state says nothing; false when it could not be asked.
        std::function<bool(int virtualKey, std::int16_t& state)> serviceKeyState;
    };

    struct DragState {
        int startX = 0;
        int startY = 0;
        int state = -1; // -1 idle, 1 move started, 2 dragging
        int threshold = 1;
        int factor = 1;
        HWND window = nullptr;
        int startLeft = 0;
        int startTop = 0;
    };

    DPMsgDispatcher() = default;
    virtual ~DPMsgDispatcher();
    DPMsgDispatcher(const DPMsgDispatcher&) = delete;
    DPMsgDispatcher& operator=(const DPMsgDispatcher&) = delete;

    // Starts the thread unless it runs, then posts DP_MSG_STARTED.
    void Start(Hooks hooks);
    // Withdraws the tracker and its partition manager from their holders
    // first, so nobody finds them any more, then wakes any wait of a handler,
    // lets the message being carried out finish, joins the thread and destroys
    // the tracker; queued messages stay queued. A second stop does nothing.
    void Stop();
    bool IsRunning() const;
    // While held, Start starts no thread: posts stay queued for a test of
    // their producer to read. The fixture's reset releases it.
    static void SetHeldForTest(bool held);
    // The drag as the message thread last left it.
    DragState Drag() const;

private:
    void Run();
    // A post made on the message thread carries out the next message at once.
    void CarryOutNextNow();
    void CarryOut(const PartitionMessage& message);
    // Waits on the clock; false when the dispatcher stops first.
    bool Wait(std::uint32_t ms);
    bool Stopping() const;
    void DragStart(HWND window);
    void DragStep();
    void DragEnd(HWND window);
    // The send-to panel opens for the dragged window near the cursor.
    void OpenPanelForDrag(HWND window, POINT cursor, int direction);
    int StepDrag(POINT& p, bool pressed);
    void DisplaysChanged();

    // Shared with the queue's post listener, which may still run for a
    // moment after a stop.
    struct Signal {
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        bool pending = false;
        // Touched only on the message thread, which runs while the dispatcher lives.
        std::thread::id worker;
        DPMsgDispatcher* owner = nullptr;
        int depth = 0;
    };

    mutable std::mutex mutex_; // thread_ and drag_
    std::shared_ptr<Signal> signal_ = std::make_shared<Signal>();
    std::thread thread_;
    Hooks hooks_;
    DragState drag_;
    // The one this dispatcher built; lives from its start to its stop.
    std::shared_ptr<IWindowTracker> tracker_;
};

} // namespace Lumira
