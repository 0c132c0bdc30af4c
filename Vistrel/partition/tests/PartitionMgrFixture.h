// The partition plug-in running with its own window thread on the two-monitor
// desktop, and a partition manager over it that the test drives as the
// partition message thread would. Posted partition messages stay queued for
// the test to read.
#pragma once

#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/detection/TestSystemInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PartitionTests {

// Brings up the partition plug-in and a current partition manager for each test, and takes them
// down in an order that respects who points to whom. The constructor sets the test switches and
// registers the displays plug-in, then StartPlugin adds the partition plug-in and builds the
// manager from both. RectsOf reduces cells to their rectangles in the same order, so tests can
// compare them with plain lists.
inline std::vector<RECT> RectsOf(const std::vector<Lumira::PartitionCell>& cells)
{
    std::vector<RECT> rects;
    for (const Lumira::PartitionCell& cell : cells) {
        rects.push_back(cell.rect);
    }
    return rects;
}

class PartitionMgrTest : public PartitionDesktopTest {
protected:
    PartitionMgrTest()
    {
        using namespace Lumira;
        // These switches are set before StartPlugin creates the plug-in, so it does not run
        // without them.
        DPSync::SetOwnerThreadsForTest(false);
        DPMsgDispatcher::SetHeldForTest(true);
        product_.postToThreads = true;
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        StartPlugin();
    }
    ~PartitionMgrTest() override
    {
        using namespace Lumira;
        // The manager was built from raw plug-in pointers, so both references to it are dropped
        // before DeletePlugins.
        SetCurrentPartitionManager(nullptr);
        manager_.reset();
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
        TestSystemInfo::ResetForTest();
    }

    // A separate void function, so ASSERT can be used. If one fails, manager_ stays null and the
    // destructor still runs.
    void StartPlugin()
    {
        using namespace Lumira;
        product_.Register(PluginIds::Partition,
                          Testing::MakePluginFactory([](IProduct* owner) { return new DPPlugin_Vistrel(owner); }));
        plugin_ = dynamic_cast<DPPlugin_Vistrel*>(product_.GetPlugin(PluginIds::Partition));
        displays_ = dynamic_cast<Testing::MachineDisplaysPlugin*>(product_.GetPlugin(PluginIds::Displays));
        ASSERT_NE(plugin_, nullptr);
        ASSERT_NE(displays_, nullptr);
        manager_ = std::make_shared<PartitionMgr>(displays_, plugin_);
        SetCurrentPartitionManager(manager_);
        manager_->RefreshDisplayAreas();
        // Discards whatever setup has queued, so a test reads only messages caused by its own
        // steps.
        PartitionMessageQueue::TakeAll();
    }

    Lumira::Testing::PluginTestProduct product_;
    // Not owned here: product_ deletes the plug-ins, after which these pointers dangle.
    Lumira::DPPlugin_Vistrel* plugin_ = nullptr;
    Lumira::Testing::MachineDisplaysPlugin* displays_ = nullptr;
    std::shared_ptr<Lumira::PartitionMgr> manager_;
};

} // namespace PartitionTests
