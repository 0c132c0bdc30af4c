// The partition message thread: takes the process-wide queue's messages one
// at a time, in posting order, and carries each out through the partition
// manager and the window tracker. While it is stopped, posted messages wait
// in the queue and are carried out, oldest first, after the next start.
#pragma once

#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/dispatch/WindowDrag.h"

#include "Platform/core/WinTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Lumira {

class IPartitionManager;
class IWindowTracker;

class DPMsgDispatcher {
public:
    // The longest a delay message holds the thread.
    static constexpr std::uint32_t MaxDelayMs = 3000;
    static constexpr std::uint32_t DisplayChangeSettleMs = 500;

    struct Hooks {
        // The plug-in's layout type of a display index.
        std::function<int(std::uint32_t)> layoutTypeOf;
        // "SnapToGrid" for a window just snapped.
        std::function<void(HWND)> snapped;
        // Builds the window tracker at the start; without it the current
        // tracker is left as it is.
        std::function<std::shared_ptr<IWindowTracker>()> makeTracker;
        // Asked by a drag start when the local key state says nothing.
        WindowDrag::ServiceKeyState serviceKeyState;
    };

    using DragState = WindowDrag::State;

    DPMsgDispatcher();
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

    // Whom a message is carried out by, found once per message.
    struct Targets {
        std::shared_ptr<IPartitionManager> manager;
        std::shared_ptr<IWindowTracker> tracker;
    };
    using Handler = void (DPMsgDispatcher::*)(const PartitionMessage&, const Targets&);
    // Null for a message without a handler.
    static Handler HandlerOf(std::uint32_t message);

    void ApplyLayout(const PartitionMessage& message, const Targets& to);
    void HideGrids(const PartitionMessage& message, const Targets& to);
    void ShowGrids(const PartitionMessage& message, const Targets& to);
    void ActivateWindow(const PartitionMessage& message, const Targets& to);
    void PreviewCell(const PartitionMessage& message, const Targets& to);
    void SnapWindow(const PartitionMessage& message, const Targets& to);
    void SendToPanel(const PartitionMessage& message, const Targets& to);
    void PreviewRect(const PartitionMessage& message, const Targets& to);
    void PlaceWindow(const PartitionMessage& message, const Targets& to);
    void SaveCustomGrids(const PartitionMessage& message, const Targets& to);
    void Delay(const PartitionMessage& message, const Targets& to);
    void MoveSizeStart(const PartitionMessage& message, const Targets& to);
    void WindowMoved(const PartitionMessage& message, const Targets& to);
    void MoveSizeEnd(const PartitionMessage& message, const Targets& to);
    void DisplaysChanged(const PartitionMessage& message, const Targets& to);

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

    mutable std::mutex mutex_; // thread_ and tracker_
    std::shared_ptr<Signal> signal_ = std::make_shared<Signal>();
    std::thread thread_;
    Hooks hooks_;
    WindowDrag drag_;
    // The one this dispatcher built; lives from its start to its stop.
    std::shared_ptr<IWindowTracker> tracker_;
};

} // namespace Lumira
