/*
 * Checks when the menu plug-in becomes ready, that events and refreshing leave it idle, and what
 * its builder writes to the shared block. ContextMenuTest registers the real menu beside two
 * LatePlugin dependencies, whose states the tests move by hand while reading the menu's state and
 * the product's recorded events. ContextMenuBuilderTest needs no product: it drives a builder
 * directly and reads the published block back by name. In both fixtures a publication before
 * BuildMenu must leave no mapping that can be opened.
 */
#include "Vistrel/plugins/menu/ContextMenu_NorvikAIO.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/tests/PublishedBlock.h"
#include "Vistrel/plugins/menu/ContextMenuBuilder_NorvikAIO.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/shm/FileMapping.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Lumira {
namespace {

// A dependency that starts not ready and reports when told.
class LatePlugin : public PlugInBase {
public:
    LatePlugin(IProduct* owner, PluginID id) : PlugInBase(owner, id) {}
    std::int32_t SetReady() override
    {
        // The earlier state is returned, and the plug-in stays at Starting until the test calls
        // Report.
        const std::int32_t previous = GetState();
        ChangeState(Starting);
        return previous;
    }
    void Report(std::int32_t state) { ChangeState(state); }
};

class ContextMenuTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The factory captures the id by value because it runs later, when the loop variable is
        // gone. It notes the new plug-in in late_, so an entry exists only after the product has
        // created that plug-in.
        for (PluginID id : {PluginIds::Ddc, PluginIds::Osd}) {
            product_.Register(id, Lumira::Testing::MakePluginFactory([this, id](IProduct* owner) -> IPlugin* {
                return late_[id] = new LatePlugin(owner, id);
            }));
        }
        product_.Register(PluginIds::ContextMenu, Lumira::Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new ContextMenu_NorvikAIO(owner);
        }));
    }

    std::int32_t MenuState() { return product_.GetPlugin(PluginIds::ContextMenu)->GetState(); }

    Lumira::Testing::PluginTestProduct product_;
    // Bare pointers for the tests to reach; the fixture never deletes them. Indexing with an id
    // whose factory has not run would insert a null pointer.
    std::map<PluginID, LatePlugin*> late_;
};

TEST_F(ContextMenuTest, TheMenuIsReadyOnceTheDdcAndDisplayModePlugInsAre)
{
    auto* menu = dynamic_cast<ContextMenu_NorvikAIO*>(product_.GetPlugin(PluginIds::ContextMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuState(), IPlugin::Starting);
    late_[2]->Report(IPlugin::Ready);
    // One ready dependency is not enough; the menu has to stay at Starting until the second
    // reports too.
    EXPECT_EQ(MenuState(), IPlugin::Starting);
    late_[11]->Report(IPlugin::Ready);
    EXPECT_EQ(MenuState(), IPlugin::Ready);
    const auto events = product_.PluginEvents();
    // Counting exactly one event for plug-in 10 also catches a menu that announces Ready twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::uint32_t, std::int32_t>{10, IPlugin::Ready}), 1);
}

TEST_F(ContextMenuTest, RefreshAndEventsBuildNothing)
{
    auto* menu = dynamic_cast<ContextMenu_NorvikAIO*>(product_.GetPlugin(PluginIds::ContextMenu));
    ASSERT_NE(menu, nullptr);
    menu->SetOwnerWindow(0x1234);
    menu->Refresh();
    const DataEventArgs language("language_changed");
    // A data event from the preferences source that names another matter must neither enable the
    // menu nor change its state.
    product_.RaiseData(PluginIds::Preferences, &language);
    EXPECT_EQ(menu->GetOwnerWindow(), 0x1234u);
    EXPECT_FALSE(menu->IsEnabled());
    EXPECT_EQ(product_.PluginEvents().size(), 3u); // 10, 2 and 11 starting; nothing more
}

TEST_F(ContextMenuTest, StartingPublishesNothingWhileTheBlockIsUnnamed)
{
    auto* menu = dynamic_cast<ContextMenu_NorvikAIO*>(product_.GetPlugin(PluginIds::ContextMenu));
    ASSERT_NE(menu, nullptr);
    menu->SetOwnerWindow(0x1234);
    menu->PublishEmptyMenu();
    EXPECT_EQ(Platform::FileMapping::Open(ContextMenuBuilder_NorvikAIO::MenuBlockName), nullptr);
}

class ContextMenuBuilderTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { Platform::InstallCrypt32Module(); }
    void TearDown() override { Platform::ResetModulesForTest(); }

    // The first 16 bytes of the published block. A missing or shorter block gives an empty vector,
    // so the comparison fails instead of reading past the end.
    static std::vector<std::uint8_t> Header()
    {
        auto block = Lumira::Testing::ReadPublished(std::string(ContextMenuBuilder_NorvikAIO::MenuBlockName));
        if (!block || block->size() < 16) {
            return {};
        }
        return {block->begin(), block->begin() + 16};
    }
};

TEST_F(ContextMenuBuilderTest, ANewBuilderPublishesNothing)
{
    ContextMenuBuilder_NorvikAIO builder(nullptr);
    builder.SetOwnerWindow(0x1234);
    builder.PublishEmptyMenu();
    EXPECT_FALSE(builder.IsPublished());
    EXPECT_EQ(Platform::FileMapping::Open(ContextMenuBuilder_NorvikAIO::MenuBlockName), nullptr);
}

TEST_F(ContextMenuBuilderTest, BuildingNamesTheBlockAndPublishesTheHeaderWithTheOwnerWindow)
{
    ContextMenuBuilder_NorvikAIO builder(nullptr);
    builder.SetOwnerWindow(0x1234);
    builder.BuildMenu();
    ASSERT_TRUE(builder.IsPublished());
    // Two bytes 08 00, the owner window as eight bytes with the lowest first (0x1234 gives 34 12
    // and six zeros), then "GMO" and three zeros: 2 + 8 + 6 = 16.
    EXPECT_EQ(Header(), (std::vector<std::uint8_t>{0x08, 0x00, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 'G', 'M', 'O', 0, 0, 0}));

    // Once named, each empty publication starts the block again with the owner of the moment.
    builder.SetOwnerWindow(0x0102030405060708);
    // Eight different bytes in the window value show a wrong byte order or a cut to 32 bits, which
    // 0x1234 could not.
    builder.PublishEmptyMenu();
    EXPECT_EQ(Header(), (std::vector<std::uint8_t>{0x08, 0x00, 8, 7, 6, 5, 4, 3, 2, 1, 'G', 'M', 'O', 0, 0, 0}));
    // After the header the block is this publication's own zeros, not the last one's scrambled bytes.
    auto block = Lumira::Testing::ReadPublished(std::string(ContextMenuBuilder_NorvikAIO::MenuBlockName));
    ASSERT_TRUE(block);
    // The check starts behind the 16 header bytes and leaves out the block's last byte.
    EXPECT_TRUE(std::all_of(block->begin() + 16, block->end() - 1, [](std::uint8_t b) { return b == 0; }));
}

} // namespace
} // namespace Lumira
