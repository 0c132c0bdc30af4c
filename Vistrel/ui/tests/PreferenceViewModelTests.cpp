/*
 * Drives PREFERENCE_VM against an in-memory IPreference. The fixture binds the fake to the view
 * model, tests send keys and texts through GetData, SetData and Call, and then compare the answers
 * with the fields of the fake, which hold what was let through.
 */
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/ui/viewmodels/PREFERENCE_VM.h"

#include <gtest/gtest.h>

#include <map>

namespace Lumira {
namespace {

// Stores as the preferences plug-in does: a transparency out of range becomes 255.
struct Preferences : IPreference {
    // Both limits are allowed values. They are applied on storing only, so changing the range
    // leaves an alpha already held as it was.
    void SetTransparency(std::int32_t value) override { alpha = value < low || value > high ? 255 : value; }
    std::int32_t GetTransparency() override { return alpha; }
    void SetTransparencyRange(std::int32_t minimum, std::int32_t maximum) override { low = minimum, high = maximum; }
    std::int32_t GetTransparencyRange(std::int32_t& minimum, std::int32_t& maximum) override
    {
        minimum = low, maximum = high;
        return 0;
    }
    // Stores and reports success for every switch, so a false answer from SetData is the view
    // model's own.
    bool Set(const char* name, bool value) { return (switches[name] = value), true; }
    bool SetRunAtStartup(bool v) override { return Set("run", v); }
    bool GetRunAtStartup() override { return switches["run"]; }
    bool SetContextMenu(bool v) override { return Set("menu", v); }
    bool GetContextMenu() override { return switches["menu"]; }
    bool SetAlwaysOnTop(bool v) override { return Set("top", v); }
    bool GetAlwaysOnTop() override { return switches["top"]; }
    bool SetAppSyncMessaging(bool v) override { return Set("msg", v); }
    bool GetAppSyncMessaging() override { return switches["msg"]; }
    bool SetAutoPivot(bool v) override { return Set("pivot", v); }
    bool GetAutoPivot() override { return switches["pivot"]; }
    bool SetTaskTrayMenu(bool v) override { return Set("tray", v); }
    bool GetTaskTrayMenu() override { return switches["tray"]; }
    bool SetEnableShortcut(bool v) override { return Set("shortcut", v); }
    bool GetEnableShortcut() override { return switches["shortcut"]; }
    bool SetShortcutName(std::string_view name) override { return (shortcutName = name), true; }
    bool SetShortcutDescription(std::string_view) override { return true; }
    bool SetEnableAutoUpdate(bool v) override { return Set("update", v); }
    bool GetEnableAutoUpdate() override { return switches["update"]; }

    std::int32_t alpha = 80;
    std::int32_t low = 0;
    std::int32_t high = 1000;
    std::map<std::string, bool> switches;
    std::string shortcutName = "Vistrel";
};

class PreferenceViewModelTest : public ::testing::Test {
protected:
    PreferenceViewModelTest() { model_.BindPlugins(&preferences_); }
    std::string Get(std::string_view key)
    {
        // A key that answers true without writing anything would leave this marker in the result.
        std::string out = "unset";
        EXPECT_TRUE(model_.GetData(key, out)) << key;
        return out;
    }

    Preferences preferences_;
    PREFERENCE_VM model_{nullptr};
};

TEST_F(PreferenceViewModelTest, BindingKeepsTheTransparencyInRange)
{
    // The fake started with 80, so 255 shows that binding already wrote to it. 100 would fit the
    // initial range of 0 to 1000 but comes back as 255 too, as a value outside a narrower range
    // does.
    EXPECT_EQ(Get("native_transparency"), "255");
    EXPECT_TRUE(model_.SetData("transparency", "100"));
    EXPECT_EQ(Get("transparency"), R"({"name":"preferences.transparency","value":"255"})");
    EXPECT_TRUE(model_.SetData("transparency", " 200px"));
    EXPECT_EQ(Get("native_transparency"), "200");
    // Unlike " 200px", none of these gives a usable number: no digits, or a value beyond 32 bits.
    // Each is refused and 200 stays.
    for (const char* bad : {"", "dim", "99999999999", "-"}) {
        EXPECT_FALSE(model_.SetData("transparency", bad)) << bad;
    }
    EXPECT_EQ(preferences_.alpha, 200);
}

TEST_F(PreferenceViewModelTest, SwitchesAnswerAsObjectsOrBareTexts)
{
    preferences_.switches["menu"] = true;
    EXPECT_EQ(Get("context_menu"), R"({"name":"preferences.context_menu","value":"1"})");
    EXPECT_EQ(Get("native_always_on_top"), "0");
    EXPECT_EQ(Get("auto_pivot"), R"({"name":"pivot.en_auto","value":"0"})");
    // The fake would accept this, so the refusal and the unchanged switch show that the key can
    // only be read.
    EXPECT_FALSE(model_.SetData("auto_pivot", "1"));
    EXPECT_FALSE(preferences_.switches["pivot"]);
    EXPECT_TRUE(model_.SetData("always_on_top", "1"));
    EXPECT_TRUE(preferences_.switches["top"]);
    // Reading "on" as 0 would switch the setting off; it must be refused and leave the earlier 1
    // in force.
    EXPECT_FALSE(model_.SetData("always_on_top", "on"));
    EXPECT_TRUE(preferences_.switches["top"]);
    std::string out = "x";
    EXPECT_FALSE(model_.GetData("brightness", out));
    EXPECT_TRUE(model_.Call("power_dialog", "", out));
    EXPECT_EQ(out, "");
}

TEST_F(PreferenceViewModelTest, AShortcutNameThatIsNoPlainFileNameIsRefused)
{
    // Separators, a drive prefix, a leading dot and an empty text are each refused; a blank inside
    // the name is fine.
    for (const char* bad : {"..\\x", "a/b", "", ".hidden", "C:x"}) {
        EXPECT_FALSE(model_.SetData("set_shortcut_name", bad)) << bad;
    }
    EXPECT_EQ(preferences_.shortcutName, "Vistrel");
    EXPECT_TRUE(model_.SetData("set_shortcut_name", "My Displays"));
    EXPECT_EQ(preferences_.shortcutName, "My Displays");
}

} // namespace
} // namespace Lumira
