// Three screens side by side for the custom grid tests: screen 1
// {0, 0, 1920, 1080} with a 40-pixel taskbar (work {0, 0, 1920, 1040}),
// screens 2 and 3 at x 1920 and 3840 without one. Each screen has a storage
// key of its own ("NVK000n\n"). The partition plug-in is a double that keeps
// template grids; the storage is the product base's, on the test's registry.
#pragma once

#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/LayoutTypes.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Vistrel/core/tests/TestProduct.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Lumira::Testing {

// Work areas as left, top, right, bottom. The cells in the tests run up to these right and bottom
// values, while a cell inside starts one pixel after its neighbour ends: 0 to 960, then 961 to
// 1920.
inline constexpr RECT kWork1{0, 0, 1920, 1040};
inline constexpr RECT kWork2{1920, 0, 3840, 1080};
inline constexpr RECT kWork3{3840, 0, 5760, 1080};

// The partition plug-in's template grids, feature word and current template.
class GridPartition : public PartitionDouble {
public:
    using PartitionDouble::PartitionDouble;
    // Keyed by screen and template index, with cells as fractions of the work area. Index 0 is the
    // default grid, which the model turns into pixels when it is made.
    std::map<std::pair<std::uint32_t, std::int32_t>, DPRects> templates;
    // Each SetTemplateRects call in order, repeats included; the map above keeps just the last
    // grid for a key.
    std::vector<std::tuple<std::uint32_t, std::int32_t, DPRects>> templatesSet;
    std::uint32_t featureFlags = 0;
    // Flags asked for screen 0 only.
    std::uint32_t flagsForScreen0 = 0;
    std::int32_t currentTemplateType = LayoutTypes::Template1;

    // Answers true for a missing template too, with one cell over the whole area. A screen without
    // an entry in templates therefore loads as its full work area, for example kWork2 for screen
    // 2.
    bool GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t index) override
    {
        const auto found = templates.find({display, index});
        rects = found != templates.end() ? found->second : DPRects{{0, 0, 1, 1}};
        return true;
    }
    bool GetTemplateRectsDefault(std::uint32_t display, DPRects& rects) override
    {
        return GetTemplateRects(display, rects, 0);
    }
    bool SetTemplateRects(std::uint32_t display, const DPRects& rects, std::int32_t index) override
    {
        templates[{display, index}] = rects;
        templatesSet.emplace_back(display, index, rects);
        return true;
    }
    // Adds the extra flags for screen 0 alone, so a test can tell whether a caller that works on
    // screen 1 also asks about screen 0.
    std::uint32_t GetFeatureFlagsFor(std::uint32_t display) override
    {
        return display == 0 ? featureFlags | flagsForScreen0 : featureFlags;
    }
    std::uint32_t GetFeatureFlags() override { return featureFlags; }
    // Uses the real mapping instead of a made-up one, so a save under Template2 is recorded with
    // index 2.
    std::int32_t TemplateIndexOf(std::int32_t type) override { return LayoutTypes::TemplateIndexOf(type); }
    std::int32_t GetCurrentTemplateType() override { return currentTemplateType; }
};

// Displays read from the current machine, with the id and serial of each screen replaced by known
// values. The machine has to be set before one is constructed, because the constructor lists the
// screens.
class ScreenDisplays : public MachineDisplays {
public:
    ScreenDisplays()
    {
        std::vector<DisplayInfo> screens;
        GetScreens(screens);
        // The index is zero-based and the names count from one: i = 0 gives NVK0001 with serial 1,
        // the first two parts of the path that StoredValue reads.
        for (std::size_t i = 0; i < screens.size(); ++i) {
            Amend(screens[i].displayId, [i](DisplayInfo& r) {
                r.pnpId = "NVK000" + std::to_string(i + 1);
                r.serial = std::to_string(i + 1);
            });
        }
    }
};

// Base of the grid tests. It owns the doubles and the storage, and hands out models that point at
// them, so a model must be gone before the fixture's members are.
class CustomGridTest : public Platform::Testing::PlatformTest {
protected:
    // Done in the constructor because a derived fixture may call MakeModel in its own initialiser
    // list, where displays_ must already be set.
    CustomGridTest() { UseScreens(3); }

    // A machine of that many screens (0 to 3); the displays read it again.
    void UseScreens(int count)
    {
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
        if (count > 0) {
            auto& adapter =
                Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0));
            for (int n = 1; n <= count; ++n) {
                // Screens touch without a gap: n = 2 spans x 1920 to 3840.
                adapter.outputs.push_back(Simulators::MakeOutput(
                    n, RECT{1920 * (n - 1), 0, 1920 * n, 1080},
                    Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(n),
                                            "Monitor " + std::to_string(n))));
            }
            // Stays inside the count check, since front() on an empty list is undefined.
            adapter.outputs.front().primary = true;
        }
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        Platform::VirtualDesktop desktop;
        Simulators::AddTaskbars(desktop, machine, Simulators::kTaskbarHeight, false);
        EXPECT_TRUE(Platform::SetCurrentDesktop(desktop));
        // Comes last, after the machine and desktop are in place. The old object is destroyed
        // here, so a model made earlier holds a dangling pointer; make the model after calling
        // UseScreens.
        displays_ = std::make_unique<ScreenDisplays>();
    }

    std::unique_ptr<DPCustomGrid> MakeModel()
    {
        return std::make_unique<DPCustomGrid>(displays_.get(), &partition_, &storage_);
    }

    // The stored "CustomGrids" bytes of a screen; empty when none.
    std::vector<BYTE> StoredValue(std::uint32_t screen)
    {
        // Larger than the 804-byte buffer of the product's reader, so a longer value can be
        // examined too: 4096 bytes hold the count and 255 rectangles.
        std::vector<BYTE> bytes(4096);
        DWORD size = 0;
        const std::string key = "NVK000" + std::to_string(screen) + "\\" + std::to_string(screen) + "\\CustomGridFolder";
        if (!storage_.GetBinary(IStorage::UserHive, "CustomGrids", bytes, size, key)) {
            return {};
        }
        // Cut to the reported size, so comparisons also catch a value that is too long or too
        // short.
        bytes.resize(size);
        return bytes;
    }

    // The order of these members matters: partition_ takes product_, and storage_ takes log_, so
    // both must be constructed first and destroyed later.
    PluginTestProduct product_;
    GridPartition partition_{&product_};
    StepLog log_;
    TestProduct storage_{nullptr, log_};
    std::unique_ptr<ScreenDisplays> displays_;
};

} // namespace Lumira::Testing
