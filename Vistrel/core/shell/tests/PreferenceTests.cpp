/*
 * Runs the preferences plug-in inside a started App and checks what a preference change leaves
 * behind: the text stored in the user's app key, the data events raised by the product, the
 * desktop link and the language library. The fixture starts the app, finds the plug-in and
 * subscribes a recorder, so each test can compare stored values with the names announced.
 */
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/system/LanguageLibrary.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/com/ShellLinkClass.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/files/KnownFolders.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

struct DataRecorder : IDataEvent {
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override { names.push_back(args->name); }
    std::vector<std::string> names;
};

class PreferenceTest : public Testing::ShellTest {
protected:
    PreferenceTest() : app_([](App& a) { return std::make_unique<Product>(&a); })
    {
        app_.Init();
        preferences_ = dynamic_cast<IPreference*>(app_.GetProduct()->GetPlugin(PluginIds::Preferences));
        listener_.ListenTyped(app_.GetProduct(), 4, static_cast<IDataEvent*>(&recorder_));
    }
    ~PreferenceTest() override
    {
        // The listener lets go while the product is still running, because Exit comes next.
        listener_.UnlistenAll();
        app_.Exit();
        FreeLanguageLibrary();
    }

    static std::optional<std::string> Stored(std::string_view name) { return UserAppKey()->GetString(name); }

    App app_;
    IPreference* preferences_ = nullptr;
    DataRecorder recorder_;
    EventListener listener_;
};

TEST_F(PreferenceTest, AChangeIsStoredAndAnnouncedOnceAndNoChangeIsSilent)
{
    ASSERT_NE(preferences_, nullptr);
    // The default has to be true here, or the first set below would be a real change and would be
    // announced.
    ASSERT_TRUE(preferences_->GetAutoPivot());
    EXPECT_TRUE(preferences_->SetAutoPivot(true));
    EXPECT_TRUE(recorder_.names.empty());
    EXPECT_TRUE(preferences_->SetAutoPivot(false));
    EXPECT_EQ(Stored("auto_pivot"), "0");
    EXPECT_EQ(recorder_.names, std::vector<std::string>{"auto_pivot"});
}

TEST_F(PreferenceTest, AMissingPreferenceIsWrittenWithItsDefault)
{
    EXPECT_FALSE(preferences_->GetAlwaysOnTop());
    EXPECT_EQ(Stored("always_on_top"), "0");
    EXPECT_TRUE(preferences_->GetTaskTrayMenu());
    EXPECT_EQ(Stored("task_tray_menu"), "1");
}

TEST_F(PreferenceTest, ATransparencyOutsideTheRangeBecomesTheMaximum)
{
    // Both ends are covered: 300 is above the maximum of 255 and 100 is below the lowest value
    // accepted, yet each is stored as 255 and not moved to the nearer limit. 200 is inside the
    // range and is kept.
    for (std::int32_t value : {300, 100}) {
        preferences_->SetTransparency(value);
        EXPECT_EQ(Stored("transparency"), "255") << value;
    }
    preferences_->SetTransparency(200);
    EXPECT_EQ(preferences_->GetTransparency(), 200);
}

TEST_F(PreferenceTest, TheShortcutFollowsTheStoredPreferenceNotTheFile)
{
    ASSERT_TRUE(SUCCEEDED(Platform::CoInitialize()));
    Platform::InstallShellLinkClass();
    const std::string link = "C:\\Users\\" + Platform::CurrentUserName() + "\\Desktop\\Norvik Vistrel.lnk";
    EXPECT_TRUE(preferences_->SetEnableShortcut(true));
    const auto made = Platform::ResolveShellLink(link);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path, "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
    // The link is removed behind the preference's back. The stored value is still true, so setting
    // true again counts as no change and the link is not made a second time.
    ASSERT_TRUE(Platform::DeleteFile(link));
    EXPECT_TRUE(preferences_->SetEnableShortcut(true));
    EXPECT_FALSE(Platform::ResolveShellLink(link));
    Platform::CoUninitialize();
}

TEST_F(PreferenceTest, AWindowsLanguageChangeReloadsTheLibraryOnce)
{
    Platform::SetUserLanguageForTest(0x040C);
    const WmNotificationArgs setting(WM_SETTINGCHANGE, 0, 0);
    app_.GetProduct()->OnSystemEvent(15, &setting);
    // The same notice again finds the French library already in use, so the count of announcements
    // stays at one.
    app_.GetProduct()->OnSystemEvent(15, &setting);
    EXPECT_EQ(std::count(recorder_.names.begin(), recorder_.names.end(), "pref.language_changed"), 1);
    EXPECT_TRUE(LanguageLibraryPath().ends_with("resource-fr.dll"));
}

} // namespace
} // namespace Lumira
