/*
 * Holds two operation queues under one mutex, plus the signals and identity a worker runs by.
 * Posters append and then wake; the worker dequeues, and sleeps when there is nothing to do.
 * Stopping closes the handle and queues a marker as priority work, and ShouldEnd turns true once
 * that queue is drained.
 */
#include "Vistrel/core/threads/WorkerState.h"

#include <algorithm>

namespace Lumira {

WorkerState::WorkerState() : done_(std::make_shared<DoneSignal>()) {}

std::uint32_t WorkerState::NextSequenceNumber()
{
    std::uint32_t current = sequence_.load();
    std::uint32_t next;
    do {
        // 65536 gives 65537, which gives 1. 0 is never handed out, because WorkOperation::Wait
        // does not wait for an operation numbered 0.
        next = current <= 65536u ? current + 1 : 1u;
    } while (!sequence_.compare_exchange_weak(current, next));
    return next;
}

std::deque<std::shared_ptr<WorkOperation>>& WorkerState::QueueOf(Queue queue)
{
    return queue == Queue::Priority ? priority_ : normal_;
}

void WorkerState::Append(Queue queue, std::shared_ptr<WorkOperation> operation)
{
    std::lock_guard lock(mutex_);
    QueueOf(queue).push_back(std::move(operation));
}

std::shared_ptr<WorkOperation> WorkerState::Dequeue(Queue queue)
{
    std::lock_guard lock(mutex_);
    auto& items = QueueOf(queue);
    if (items.empty()) {
        return nullptr;
    }
    std::shared_ptr<WorkOperation> taken = std::move(items.front());
    items.pop_front();
    while (!items.empty() && taken->IsSameJob(*items.front())) {
        taken->Cancel();
        taken = std::move(items.front());
        items.pop_front();
    }
    // Not reached for an empty queue, so current_ then keeps the last operation taken.
    current_ = taken;
    return taken;
}

bool WorkerState::Withdraw(Queue queue, const std::shared_ptr<WorkOperation>& operation)
{
    std::lock_guard lock(mutex_);
    auto& items = QueueOf(queue);
    const auto found = std::find(items.begin(), items.end(), operation);
    if (found == items.end()) {
        return false;
    }
    items.erase(found);
    return true;
}

void WorkerState::Clear()
{
    std::lock_guard lock(mutex_);
    for (auto* items : {&priority_, &normal_}) {
        for (auto& operation : *items) {
            operation->Cancel();
        }
        items->clear();
    }
}

void WorkerState::CloseHandleAndAppend(std::shared_ptr<WorkOperation> marker)
{
    {
        std::lock_guard lock(mutex_);
        hasHandle_.store(false);
        priority_.push_back(std::move(marker));
    }
    Wake();
}

bool WorkerState::ShouldEnd() const
{
    // The mutex is the one CloseHandleAndAppend holds, so a closed handle is never seen before its
    // marker is queued.
    std::lock_guard lock(mutex_);
    return !hasHandle_.load() && priority_.empty();
}

void WorkerState::Wake()
{
    wake_.Reset();
    wake_.Set();
}

void WorkerState::WaitForWork(std::uint32_t timeoutMs)
{
    wake_.Wait(timeoutMs);
    // This also clears a wake that came just after the wait ended, so the queues must be looked at
    // after this call.
    wake_.Reset();
}

void WorkerState::ClearThreadId(std::thread::id id)
{
    threadId_.compare_exchange_strong(id, std::thread::id{});
}

} // namespace Lumira
