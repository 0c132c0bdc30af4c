// Holds a worker (the DDC plug-in's, or any thread) busy in a test until the
// returned promise is set, so that jobs queue up behind it.
#pragma once

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/threads/ILumiraThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace Lumira::Testing {

class GateJob : public LumiraJobBase {
public:
    JobResult Execute(IWorkToken*) override
    {
        entered.set_value();
        opened.wait();
        return {};
    }
    std::promise<void> entered;
    std::shared_future<void> opened;
};

// Posts the gate with `post`; returns once it runs on the worker, and
// setting the promise opens it.
template <class Post>
std::promise<void> HoldWorkerWith(Post&& post)
{
    std::promise<void> open;
    auto gate = std::make_shared<GateJob>();
    gate->opened = open.get_future().share();
    auto entered = gate->entered.get_future();
    post(gate);
    entered.wait();
    return open;
}

inline std::promise<void> HoldWorker(ILumiraThread& worker)
{
    return HoldWorkerWith(
        [&](const std::shared_ptr<GateJob>& gate) { worker.Post(PostKind::Priority, Delegate(gate), nullptr); });
}

inline std::promise<void> HoldDdcWorker(IDdc& ddc)
{
    return HoldWorkerWith([&](const std::shared_ptr<GateJob>& gate) { EXPECT_TRUE(ddc.PostJob(gate, nullptr)); });
}

// Runs `work` while the worker is held and opens the gate after it. Whether
// `work` came back with the worker still held: work that waits on the worker
// gets the gate opened after a long bound, so it fails its test rather than
// hanging it.
inline bool ReturnsWhileDdcWorkerHeld(IDdc& ddc, const std::function<void()>& work)
{
    std::promise<void> open = HoldDdcWorker(ddc);
    std::promise<void> done;
    auto watchdog = std::async(std::launch::async, [&open, finished = done.get_future()] {
        const bool inTime = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        open.set_value();
        return inTime;
    });
    work();
    done.set_value();
    return watchdog.get();
}

} // namespace Lumira::Testing
