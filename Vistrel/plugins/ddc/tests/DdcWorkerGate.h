// Holds the DDC plug-in's worker busy in a test until the returned promise
// is set, so that jobs queue up behind it.
#pragma once

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"

#include <gtest/gtest.h>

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

// Returns once the gate runs on the worker; setting the promise opens it.
inline std::promise<void> HoldDdcWorker(IDdc& ddc)
{
    std::promise<void> open;
    auto gate = std::make_shared<GateJob>();
    gate->opened = open.get_future().share();
    auto entered = gate->entered.get_future();
    EXPECT_TRUE(ddc.PostJob(gate, nullptr));
    entered.wait();
    return open;
}

} // namespace Lumira::Testing
