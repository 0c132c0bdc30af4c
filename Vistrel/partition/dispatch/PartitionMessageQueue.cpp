/*
 * Producers append to one mutex-guarded list and the consumer takes from its front, so posting
 * order survives however many threads post. The list, its lock and the listener live in a single
 * object made on first use. Post stores the message before it calls the listener, so a thread
 * woken by it can take the message at once.
 */
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/partition/layout/FractionRect.h"

#include <mutex>
#include <utility>

namespace Lumira::PartitionMessageQueue {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<PartitionMessage> messages;
    std::function<void()> listener;
};

Queue& TheQueue()
{
    static Queue queue;
    // This initialiser runs once, with the first use of the queue, so the reset is registered a
    // single time.
    static const bool registered = (Platform::RegisterProcessReset([] { Reset(); }), true);
    (void)registered;
    return queue;
}

} // namespace

void Post(const PartitionMessage& message)
{
    Queue& queue = TheQueue();
    std::function<void()> listener;
    {
        std::lock_guard lock(queue.mutex);
        queue.messages.push_back(message);
        // The listener is called through a copy once the lock is gone, because one that takes or
        // posts a message locks the same non-recursive mutex. A copy made just before
        // SetPostListener replaces it can still run afterwards.
        listener = queue.listener;
    }
    if (listener) {
        listener();
    }
}

std::vector<PartitionMessage> TakeAll()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    return std::exchange(queue.messages, {});
}

std::optional<PartitionMessage> TakeOne()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    if (queue.messages.empty()) {
        return std::nullopt;
    }
    PartitionMessage front = queue.messages.front();
    queue.messages.erase(queue.messages.begin());
    return front;
}

void SetPostListener(std::function<void()> listener)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.listener = std::move(listener);
}

void Reset()
{
    Queue& queue = TheQueue();
    std::vector<PartitionMessage> dropped;
    {
        std::lock_guard lock(queue.mutex);
        dropped = std::exchange(queue.messages, {});
        queue.listener = nullptr;
    }
    // Records that carry a rectangle own it.
    for (const PartitionMessage& message : dropped) {
        if (message.message == DP_MSG_SNAP_TO_NEW_CELL || message.message == DP_MSG_PLACE_AT_FRACTION) {
            (void)TakeFromMessage(message.param2);
        }
    }
}

} // namespace Lumira::PartitionMessageQueue
