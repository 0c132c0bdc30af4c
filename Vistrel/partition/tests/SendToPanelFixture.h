// The send-to panel over the partition desktop's two monitors, on a running
// partition plug-in (its own window thread makes the panel's windows) whose
// feature bits and layouts a test sets; posted partition messages stay queued
// for the test to read. With `customised` false the plug-in offers no
// IDPCustimization, so the panel takes its built-in look.
#pragma once

#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PanelTests {

using namespace Lumira;

// Stands in for the displays plug-in. It answers with the machine's screens until a test sets
// noScreens; then the list comes back empty and the call reports failure.
class PanelDisplays : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit PanelDisplays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
    bool noScreens = false;
    bool GetScreens(std::vector<DisplayInfo>& screens) override
    {
        if (noScreens) {
            screens.clear();
            return false;
        }
        return MachineDisplays::GetScreens(screens);
    }
};

// One recorded SnapWindowAt call. The handle is only noted, not owned, and the call's last
// argument is not kept.
struct SnapRequest {
    std::uint32_t display;
    std::uint32_t cell;
    std::uint32_t span;
    HWND window;
};

// What both plug-in doubles answer: the bits and layouts a test sets, and the
// snap requests recorded instead of carried out.
struct PartitionKnobs {
    // Guards the fields below, which the test's thread writes while the plug-in's window thread
    // may read them.
    std::mutex mutex;
    std::uint32_t flags = PartitionFeature::ProductVariant;
    // An entry replaces `flags` for that screen rather than adding to it, so a test must repeat
    // the common bits it still wants. Screens without an entry use `flags`.
    std::map<std::uint32_t, std::uint32_t> screenFlags;
    // Screen 1 starts with two columns and screen 2 with four quadrants; a display missing from
    // the map reads as layout 0.
    std::map<std::uint32_t, std::int32_t> layouts{{1, 1}, {2, 4}};
    std::vector<SnapRequest> snaps;
};

// Puts the same overrides on either partition plug-in, so both looks are driven by one set of
// knobs. Each override holds the lock just long enough to copy a value out or add a record.
template <class Base>
class PanelPartition : public Base {
public:
    PanelPartition(IProduct* owner, PartitionKnobs& knobs) : Base(owner), knobs_(knobs) {}
    // The window thread calls the overrides: the threads stop before they go.
    ~PanelPartition() override { this->StopBeforeDestruction(); }
    std::uint32_t GetFeatureFlags() override
    {
        std::lock_guard lock(knobs_.mutex);
        return knobs_.flags;
    }
    std::uint32_t GetFeatureFlagsFor(std::uint32_t screen) override
    {
        std::lock_guard lock(knobs_.mutex);
        const auto found = knobs_.screenFlags.find(screen);
        return found != knobs_.screenFlags.end() ? found->second : knobs_.flags;
    }
    std::int32_t GetLayoutType(std::uint32_t display) override
    {
        std::lock_guard lock(knobs_.mutex);
        const auto found = knobs_.layouts.find(display);
        return found != knobs_.layouts.end() ? found->second : 0;
    }
    void SnapWindowAt(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                      std::uint32_t) override
    {
        std::lock_guard lock(knobs_.mutex);
        knobs_.snaps.push_back({display, cell, span, window});
    }

private:
    // Not owned: the knobs must outlive the plug-in and its threads.
    PartitionKnobs& knobs_;
};

// Registers the two plug-in doubles with a test product and drives a real SendToPanel against
// them. The usual order in a test is flags and layouts, Build, StartDrag, then TrackDrag or Drop
// on the panel, and last the queued messages, snaps or pixels.
class SendToPanelTest : public PartitionTests::PartitionDesktopTest {
protected:
    explicit SendToPanelTest(bool customised = true)
    {
        DPSync::SetOwnerThreadsForTest(false);
        DPMsgDispatcher::SetHeldForTest(true);
        product_.postToThreads = true;
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory(
                                                   [](IProduct* owner) { return new PanelDisplays(owner); }));
        // The factories capture this pointer by value, so they depend on the knobs and not on the
        // fixture's `this`.
        PartitionKnobs* knobs = &knobs_;
        if (customised) {
            product_.Register(PluginIds::Partition, Testing::MakePluginFactory([knobs](IProduct* owner) {
                                  return new PanelPartition<DPPlugin_Vistrel>(owner, *knobs);
                              }));
        } else {
            product_.Register(PluginIds::Partition, Testing::MakePluginFactory([knobs](IProduct* owner) {
                                  return new PanelPartition<DesktopPartitonPlugin>(owner, *knobs);
                              }));
        }
        // The product owns the plug-ins; these pointers end with DeletePlugins.
        displays_ = dynamic_cast<PanelDisplays*>(product_.GetPlugin(PluginIds::Displays));
        partition_ = dynamic_cast<DesktopPartitonPlugin*>(product_.GetPlugin(PluginIds::Partition));
        EXPECT_NE(displays_, nullptr);
        EXPECT_NE(partition_, nullptr);
        (void)PartitionMessageQueue::TakeAll();
    }
    ~SendToPanelTest() override
    {
        // The panel holds pointers to both plug-ins, so it goes first. The plug-ins are deleted
        // here rather than with product_, because members die in reverse order and knobs_ would be
        // gone before product_. The static queue and DPSync state are cleared last, so that
        // nothing carries over to the next test.
        panel_.reset();
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
    }

    // The panel as the tracker builds it, with its windows made.
    void Build(bool withPanelWindow = true)
    {
        // A second Build in one test replaces the panel with a new one, which meets the flags and
        // layouts as they are then.
        panel_ = std::make_shared<SendToPanel>(displays_, partition_);
        panel_->Create();
        panel_->Rebuild();
        // Sent and not posted, so the panel window exists on return. Helpers that read that
        // window, such as PanelRect, OverCell and PanelPixel, need this step.
        if (withPanelWindow) {
            (void)Platform::SendMessage(panel_->MessageWindow(), ISendToPanel::BuildPanelMessage, 0, 0);
        }
    }

    // Takes the mutex itself, so the caller must not hold it. Screens with their own entry in
    // screenFlags keep that entry.
    void SetFlags(std::uint32_t flags)
    {
        std::lock_guard lock(knobs_.mutex);
        knobs_.flags = flags;
    }
    // Changes only what the plug-in answers; a panel already built is told through
    // UpdateScreenSlot or built again.
    void SetLayout(std::uint32_t screen, std::int32_t layout)
    {
        std::lock_guard lock(knobs_.mutex);
        knobs_.layouts[screen] = layout;
    }
    // Returns a copy, and the record is not cleared, so counts add up over a test.
    std::vector<SnapRequest> Snaps()
    {
        std::lock_guard lock(knobs_.mutex);
        return knobs_.snaps;
    }

    // Opens the panel for a drag of `window` at the cursor, as the dispatcher does.
    void StartDrag(HWND window, POINT cursor)
    {
        EXPECT_TRUE(Platform::SetCursorPos(cursor.x, cursor.y));
        panel_->SetDraggedWindow(window);
        panel_->PlaceNearCursor(cursor, 0);
        // The messages caused by opening are dropped after this, so a test counts only those from
        // its own steps.
        panel_->Show(true);
        (void)PartitionMessageQueue::TakeAll();
    }

    RECT PanelRect() const
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(panel_->PanelWindow(), &rect));
        return rect;
    }

    // The screen point over the middle of a cell of the panel.
    POINT OverCell(std::uint32_t screen, std::uint32_t cell)
    {
        // A cell is relative to its slot, the slot to the panel and the panel to the screen. With
        // the panel at 900, 430, cell 2 of screen 1 is {136, 10, 260, 148} in a slot at 6, 6,
        // which gives the point 1104, 515.
        PanelThumbnail record;
        EXPECT_TRUE(panel_->GetThumbnailRecord(screen, record));
        const RECT slot = panel_->Slots()[screen].rect;
        const RECT& c = record.rects[cell];
        const RECT panel = PanelRect();
        return POINT{panel.left + slot.left + (c.left + c.right) / 2, panel.top + slot.top + (c.top + c.bottom) / 2};
    }

    // Empties the whole queue and keeps only cell previews, so a test that expects
    // DP_MSG_PREVIEW_RECT must call TakeAll itself.
    std::vector<PartitionMessage> Previews()
    {
        std::vector<PartitionMessage> previews;
        for (const PartitionMessage& message : PartitionMessageQueue::TakeAll()) {
            if (message.message == DP_MSG_PREVIEW_CELL) {
                previews.push_back(message);
            }
        }
        return previews;
    }

    // A pixel of the panel's layered picture, premultiplied ARGB.
    std::uint32_t PanelPixel(LONG x, LONG y) const
    {
        const auto image = Platform::LayeredWindowImageForTest(panel_->PanelWindow());
        EXPECT_TRUE(image.has_value());
        // A point outside the picture reads as 0, the same as a transparent pixel.
        if (!image || x < 0 || y < 0 || x >= image->size.cx || y >= image->size.cy) {
            return 0;
        }
        // Rows follow each other without padding: pixel 2, 2 of a panel 552 wide is entry 1106.
        return image->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->size.cx) +
                           static_cast<std::size_t>(x)];
    }

    static std::uintptr_t BitsOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

    // Declared before knobs_ and so destroyed after it, which is why the destructor deletes the
    // plug-ins explicitly.
    Testing::PluginTestProduct product_;
    PartitionKnobs knobs_;
    PanelDisplays* displays_ = nullptr;
    DesktopPartitonPlugin* partition_ = nullptr;
    std::shared_ptr<SendToPanel> panel_;
};

} // namespace PanelTests
