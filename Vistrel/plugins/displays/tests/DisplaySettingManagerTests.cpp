/*
 * Drives the display setting manager against one simulated 1920x1080 output and reads the outcome
 * back from the simulated system instead of from the manager. Hot keys are registered through the
 * test product, whose string store also holds their saved form. A matching key press or a posted
 * mode request becomes a job that the test displays run and count. The last case holds those jobs
 * back so that the manager is destroyed before they run.
 */
#include "Vistrel/plugins/displays/DisplaySettingManager.h"

#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/HotKeys.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using namespace Platform;

constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_F9 = 0x78;

class DisplaySettingManagerTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
        auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, Simulators::MakeMonitor("a", "NVK", 1, "A"));
        output.primary = true;
        // Three sizes, with several rates at 1920x1080 only: the resolution key has one size below
        // and one above the current one to move between, and the refresh key has 48, 60 and 120 to
        // cycle through.
        output.modes = {{1280, 720, 60}, {1920, 1080, 48}, {1920, 1080, 60}, {1920, 1080, 120}, {2560, 1440, 60}};
        adapter.outputs.push_back(output);
        ASSERT_TRUE(SetCurrentMachine(machine));
        displays_ = std::make_unique<Lumira::Testing::MachineDisplays>();
        manager_ = std::make_unique<DisplaySettingManager>(&product_, displays_.get(), displays_.get());
    }

    static std::tuple<DWORD, DWORD, DWORD> Current()
    {
        DEVMODEW mode;
        EXPECT_TRUE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
        return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency};
    }

    Lumira::Testing::PluginTestProduct product_;
    std::unique_ptr<Lumira::Testing::MachineDisplays> displays_;
    // Built on raw pointers to the two members above, so it must stay declared last: members are
    // destroyed in reverse order, and the manager has to go before the objects it uses.
    std::unique_ptr<DisplaySettingManager> manager_;
};

TEST_F(DisplaySettingManagerTest, TheResolutionKeyStepsDownAndWrapsToTheLargest)
{
    ASSERT_TRUE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_CONTROL | MOD_ALT, VK_F9, "Ctrl + Alt + F9"));
    // From 1920x1080 the next smaller size is 1280x720, the bottom of the list, so the second
    // press wraps to 2560x1440. Each press is one job.
    manager_->OnHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_EQ(Current(), std::make_tuple(1280u, 720u, 60u));
    manager_->OnHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_EQ(Current(), std::make_tuple(2560u, 1440u, 60u));
    EXPECT_EQ(displays_->JobsRun(), 2);
}

TEST_F(DisplaySettingManagerTest, TheRefreshKeyWrapsFromTheHighestRateToTheLowest)
{
    // Zero width and height leave the size as it is and change the rate alone. Starting from 120,
    // the top of the list, the first press has to wrap to 48 and the second climbs to 60.
    ASSERT_TRUE(manager_->ApplyMode(0x10001, 0, 0, 120));
    ASSERT_TRUE(manager_->SetHotKey(IDisplaySettings::RefreshRateHotKey, MOD_WIN, VK_F9, {}));
    manager_->OnHotKey(MOD_WIN, VK_F9);
    EXPECT_EQ(Current(), std::make_tuple(1920u, 1080u, 48u));
    manager_->OnHotKey(MOD_WIN, VK_F9);
    EXPECT_EQ(Current(), std::make_tuple(1920u, 1080u, 60u));
}

TEST_F(DisplaySettingManagerTest, DisabledKeysOtherKeysAndUnchangedModesDoNothing)
{
    ASSERT_TRUE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_ALT, VK_F9, {}));
    // The first press has the right keys while hot keys are off; the second comes with them on but
    // with another modifier. Neither may queue a job.
    manager_->EnableHotKeys(false);
    manager_->OnHotKey(MOD_ALT, VK_F9);
    manager_->EnableHotKeys(true);
    manager_->OnHotKey(MOD_SHIFT, VK_F9);
    EXPECT_EQ(displays_->JobsRun(), 0);
    // With the rate given as 0, asking for the size already in use counts as no change, and the
    // request is turned down before it reaches the system.
    EXPECT_FALSE(manager_->ApplyMode(0x10001, 1920, 1080, 0)) << "the current resolution";
    EXPECT_TRUE(DisplaySettingsChangesForTest().empty());
}

TEST_F(DisplaySettingManagerTest, HotKeysAreKeptAsTheSystemAnswers)
{
    EXPECT_FALSE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, 0, VK_F9, {}));
    EXPECT_TRUE(product_.hotKeys.empty()) << "no modifiers: the system is not asked";

    product_.refuseHotKeys = true;
    // A refused key is still recorded when none was held, with registered left false. Once there
    // is a record, a second refusal leaves it alone.
    EXPECT_FALSE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_ALT, VK_F9, "first"));
    DisplayHotKey kept;
    ASSERT_TRUE(manager_->GetHotKey(IDisplaySettings::ResolutionHotKey, kept));
    EXPECT_FALSE(kept.registered);
    EXPECT_FALSE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_SHIFT, VK_F9, "second"));
    ASSERT_TRUE(manager_->GetHotKey(IDisplaySettings::ResolutionHotKey, kept));
    EXPECT_EQ(kept.name, "first") << "a refused key replaces nothing";

    product_.refuseHotKeys = false;
    // A successful registration replaces the record and is saved as decimal text: MOD_CONTROL is 2
    // and 0x24 is 36. The 120-character name is cut to 99.
    ASSERT_TRUE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_CONTROL, VK_HOME, std::string(120, 'x')));
    ASSERT_TRUE(manager_->GetHotKey(IDisplaySettings::ResolutionHotKey, kept));
    EXPECT_TRUE(kept.registered);
    EXPECT_EQ(kept.name.size(), 99u);
    EXPECT_EQ((product_.strings[{"", "HOTKEY_DISP_RES_MOD"}]), "2");
    EXPECT_EQ((product_.strings[{"", "HOTKEY_DISP_RES_VK"}]), "36");

    // Destroying the manager has to give the registered key back, here under hot key id 1.
    manager_.reset();
    EXPECT_EQ(product_.unregisteredHotKeys, std::vector<std::int32_t>{1});
}

TEST_F(DisplaySettingManagerTest, ALoadedKeyWithoutNameIsNamedAfterItsKeys)
{
    DisplayHotKey loaded;
    EXPECT_FALSE(manager_->LoadHotKey(IDisplaySettings::RefreshRateHotKey, loaded));
    // 3 is MOD_ALT (1) plus MOD_CONTROL (2), and 36 is 0x24, the Home key. With both values stored
    // the load succeeds and builds the missing name from them.
    product_.strings[{"", "HOTKEY_DISP_FREQ_MOD"}] = "3";
    product_.strings[{"", "HOTKEY_DISP_FREQ_VK"}] = "36";
    ASSERT_TRUE(manager_->LoadHotKey(IDisplaySettings::RefreshRateHotKey, loaded));
    EXPECT_EQ(loaded.modifiers, 3u);
    EXPECT_EQ(loaded.name, "Ctrl + Alt + Home");
    EXPECT_FALSE(manager_->LoadHotKey(3, loaded));
    EXPECT_FALSE(manager_->SaveHotKey(3, loaded));
}

TEST_F(DisplaySettingManagerTest, HotKeyTexts)
{
    struct Case {
        std::uint32_t modifiers;
        std::uint32_t virtualKey;
        const char* text;
    };
    // The text lists Ctrl, Shift, Alt, Win in that order whatever their bit values: 12 is
    // MOD_SHIFT (4) plus MOD_WIN (8). 0x6F and 0x67 are the keypad's divide and 7 keys, hence the
    // Num prefix.
    for (const Case c : {Case{3, VK_HOME, "Ctrl + Alt + Home"}, Case{12, 'A', "Shift + Win + A"},
                         Case{15, 0x6F, "Ctrl + Shift + Alt + Win + Num /"}, Case{0, 0x67, "Num 7"}}) {
        EXPECT_EQ(DisplaySettingManager::GetHotKeyText(c.modifiers, c.virtualKey), c.text);
    }
}

TEST_F(DisplaySettingManagerTest, APostedChangeRunsOnTheDisplayThread)
{
    EXPECT_TRUE(manager_->PostApplyMode(0x10001, 2560, 1440, 0));
    EXPECT_EQ(displays_->JobsRun(), 1);
    EXPECT_EQ(Current(), std::make_tuple(2560u, 1440u, 60u));
}

TEST_F(DisplaySettingManagerTest, ChangesAndStepsStillQueuedWhenTheManagerGoesFindItGone)
{
    ASSERT_TRUE(manager_->SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_CONTROL | MOD_ALT, VK_F9, "Ctrl + Alt + F9"));
    const auto before = Current();
    displays_->HoldJobs(); // the displays' thread is busy
    EXPECT_TRUE(manager_->PostApplyMode(0x10001, 2560, 1440, 0));
    manager_->OnHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    // A posted change and a hot key step are both waiting at this point. They still run and are
    // counted, so they must notice that the manager is gone instead of reaching into it.
    manager_.reset();
    displays_->RunHeldJobs();
    EXPECT_EQ(displays_->JobsRun(), 2);
    EXPECT_EQ(Current(), before);
}

} // namespace
} // namespace Lumira
