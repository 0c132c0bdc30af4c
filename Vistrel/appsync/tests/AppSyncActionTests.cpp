/*
 * Drives the switching of monitor modes per application against doubles for the displays, the
 * monitor controls and the balloon messages. SetUp builds an App around a test product and
 * registers the doubles; a test then arranges display records and the current mode, makes an
 * action and reads back the recorded writes and balloons. The display records decide which mode
 * table is in force: the plain one when the list is empty, or a calibrated one that follows the
 * adapter id. Later tests cover translated names, the stored desktop action and the lookup of an
 * application's preset by display profile.
 */
#include "Vistrel/appsync/AppSyncAction_NorvikAIO.h"

#include "Vistrel/appsync/AppID.h"

#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/preferences/PreferencePlugin.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumira {
namespace {

constexpr std::uint32_t Panel = 0x10001;
constexpr std::uint32_t Other = 0x20001;
// The action takes display ids as signed numbers while the doubles record them unsigned; both
// constants hold the same id.
constexpr std::int32_t PanelIndex = static_cast<std::int32_t>(Panel);
// The three adapter ids differ only in the part after SUBSYS_, and that alone selects the panel
// type in these tests.
constexpr const char* Type10Adapter = "PCI\\VEN_10DE&DEV_1234&SUBSYS_2500";
constexpr const char* Type7Adapter = "PCI\\VEN_10DE&DEV_1234&SUBSYS_22D8";
constexpr const char* Type6Adapter = "PCI\\VEN_10DE&DEV_1234&SUBSYS_2400";

// Displays from a fixed list, so the monitor type follows the adapter ids.
class RecordDisplays : public Testing::DisplaysDouble {
public:
    using DisplaysDouble::DisplaysDouble;
    // Left empty by the tests that want the plain mode table; filled before the action is made by
    // those that want a calibrated one.
    std::vector<DisplayInfo> records;

    bool GetDisplays(bool, std::vector<DisplayInfo>& out) override
    {
        out = records;
        return true;
    }
    // An id that is not listed returns false and leaves the record untouched, which is how a test
    // presents an unknown display.
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override
    {
        for (const auto& r : records) {
            if (r.displayId == display) {
                record = r;
                return true;
            }
        }
        return false;
    }
    // Panel is the current display even while the list is empty, so a request for Other is one for
    // a different display.
    std::uint32_t GetCurrentDisplay() override { return Panel; }
};

// Writes of 0xDC become the current mode, as the monitor does.
class ModeOsd : public Testing::OsdDouble {
public:
    using OsdDouble::OsdDouble;
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        // With followWrites off the write is still recorded but the mode read back stays the old
        // one, like a monitor that did not obey.
        if (followWrites) {
            current = value;
        }
        return OsdDouble::SetValueAsync(display, code, value);
    }
    bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& low, std::uint16_t& high,
                  std::uint16_t& value) override
    {
        // When readable is off the outputs are left alone, so the caller has nothing but the false
        // result to go by.
        return readable && OsdDouble::GetValue(display, code, low, high, value);
    }
    bool followWrites = true;
    bool readable = true;
};

// Catches each balloon text in a list instead of showing it, so a test can check both the wording
// and that none appeared.
class RecordingAction : public AppSyncAction_NorvikAIO {
public:
    std::vector<std::u16string> balloons;

protected:
    void ShowChangeBalloon(std::u16string text) override { balloons.push_back(std::move(text)); }
};

// Fills in just the id, adapter and product id. Tests with two displays pass different product ids
// to keep the two apart.
DisplayInfo Record(std::uint32_t id, const char* adapter, std::string productId = "NVK0A0A")
{
    DisplayInfo record;
    record.displayId = id;
    record.adapterDeviceId = adapter;
    record.productId = std::move(productId);
    return record;
}

class AppSyncActionTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        TestSystemInfo::ResetForTest();
        AppSyncConfig::Release();
        app_ = std::make_unique<App>([this](App&) {
            // Ownership of the product goes to the App; the fixture keeps a plain pointer that is
            // good only while app_ lives.
            auto product = std::make_unique<Testing::PluginTestProduct>();
            product_ = product.get();
            return product;
        });
        app_->Init();
        ASSERT_NE(product_, nullptr);
        product_->Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new RecordDisplays(owner);
            return displays_;
        }));
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            osd_ = new ModeOsd(owner);
            return osd_;
        }));
        product_->Register(PluginIds::Preferences, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new PreferencePlugin(owner);
        }));
        // Asking for the plugins makes their factories run now, which sets displays_ and osd_.
        // Without this the next line would write through a null pointer.
        for (PluginID id : {PluginIds::Displays, PluginIds::Osd}) {
            product_->GetPlugin(id);
        }
        // In the plain table 5 is "Gaming", the starting mode that the balloon texts below refer
        // to.
        osd_->current = 5;
    }
    void TearDown() override
    {
        // The action is destroyed while the App and its plugins still exist; after app_ is reset,
        // the three plain pointers must not be used.
        action_.reset();
        AppSyncConfig::Release();
        app_.reset();
        TestSystemInfo::ResetForTest();
    }

    // Each call replaces the previous action, so a reference from an earlier call is no longer
    // valid, and the balloon list starts empty again.
    RecordingAction& MakeAction()
    {
        action_ = std::make_unique<RecordingAction>();
        return *action_;
    }
    // Returns a copy of the writes since SetUp. They belong to the monitor double, so making a new
    // action does not clear them.
    std::vector<Testing::OsdWrite> Writes() const { return osd_->written; }
    // A value that was never stored reads as empty text.
    std::string DesktopValue() const { return product_->strings[std::make_pair(std::string("appsync"), std::string("desktop_action"))]; }

    std::unique_ptr<App> app_;
    Testing::PluginTestProduct* product_ = nullptr;
    RecordDisplays* displays_ = nullptr;
    ModeOsd* osd_ = nullptr;
    std::unique_ptr<RecordingAction> action_;
};

TEST_F(AppSyncActionTest, AMonitorModeIsWrittenAndAnnounced)
{
    auto& action = MakeAction();
    ASSERT_TRUE(action.ApplyPreset(PanelIndex, u"Photo"));
    // "Photo" is mode 4 in the plain table. The old mode, 5, supplies the left side of the balloon
    // text.
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 4}}));
    EXPECT_EQ(action.balloons, (std::vector<std::u16string>{u"Gaming -> Photo"}));
}

TEST_F(AppSyncActionTest, NothingHappensForTheCurrentModeAnUnknownNameOrAnotherDisplay)
{
    auto& action = MakeAction();
    // The call returns true in each of these cases, so success does not mean that something was
    // written. "Web (sRGB)" is unknown here because it belongs to the calibrated tables.
    for (const char16_t* name : {u"Gaming", u"", u"No change", u"Web (sRGB)"}) {
        ASSERT_TRUE(action.ApplyPreset(PanelIndex, name));
    }
    ASSERT_TRUE(action.ApplyPreset(static_cast<std::int32_t>(Other), u"Photo"));
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(action.balloons.empty());
}

TEST_F(AppSyncActionTest, AnUnnamedCurrentModeOrMessagingOffWritesWithoutABalloon)
{
    {
        // Mode 1 has no name in this table, so there is no text for the left side of the message;
        // the write goes out all the same.
        osd_->current = 1;
        auto& action = MakeAction();
        ASSERT_TRUE(action.ApplyPreset(PanelIndex, u"Photo"));
        EXPECT_TRUE(action.balloons.empty());
    }
    {
        // The first block left the monitor in mode 4. Without this reset "Photo" would already be
        // current and the second write would not happen.
        osd_->current = 5;
        product_->strings[std::make_pair(std::string(), std::string("app_sync_messaging"))] = "0";
        auto& action = MakeAction();
        ASSERT_TRUE(action.ApplyPreset(PanelIndex, u"Photo"));
        EXPECT_TRUE(action.balloons.empty());
    }
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 4}, {Panel, 0xDC, 4}}));
}

TEST_F(AppSyncActionTest, AFailedReadCountsAsStandard)
{
    osd_->readable = false;
    auto& action = MakeAction();
    std::u16string preset = u"kept";
    EXPECT_FALSE(action.GetCurrentPreset(PanelIndex, preset));
    // A failed read must leave the caller's text as it was.
    EXPECT_EQ(preset, u"kept");
    // The unreadable mode is taken as "Standard", so asking for that writes nothing, while "Movie"
    // is written as 3 and announced as a change from "Standard".
    ASSERT_TRUE(action.ApplyPreset(PanelIndex, u"Standard"));
    ASSERT_TRUE(action.ApplyPreset(PanelIndex, u"Movie"));
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 3}}));
    EXPECT_EQ(action.balloons, (std::vector<std::u16string>{u"Standard -> Movie"}));
}

TEST_F(AppSyncActionTest, CalibratedPanelsUseTheirOwnTable)
{
    // A value of -1 means that the panel's table lacks the name. Mode 12 is "Photos and Videos" on
    // the Type6 panel, while the Type7 table below lists it with "(DCI-P3)" added.
    struct Case {
        const char* adapter;
        const char16_t* name;
        std::int32_t value;
    };
    const Case cases[] = {
        {Type10Adapter, u"Low Blue Light", 77}, {Type7Adapter, u"Low Blue Light", 77},
        {Type10Adapter, u"Web (sRGB)", 10},     {Type6Adapter, u"Photos and Videos", 12},
        {Type6Adapter, u"Web (sRGB)", -1},      {Type6Adapter, u"Low Blue Light", -1},
    };
    for (const auto& c : cases) {
        // The detected system state is cleared before each action is made, so a panel type found
        // for one row cannot carry over to the next.
        TestSystemInfo::ResetForTest();
        displays_->records = {Record(Panel, c.adapter)};
        auto& action = MakeAction();
        EXPECT_EQ(action.ModeIdOf(c.name), c.value) << c.adapter;
        // "Gaming" comes from the plain table, so finding it here would mean that the tables had
        // been mixed.
        EXPECT_EQ(action.ModeIdOf(u"Gaming"), -1) << c.adapter;
    }
}

TEST_F(AppSyncActionTest, ARebuiltTableKeepsNothingOfTheEarlierOne)
{
    auto& action = MakeAction();
    // With no display records the plain table applies, where this name is mode 7; after the
    // rebuild the same name must give 77.
    EXPECT_EQ(action.ModeIdOf(u"Low Blue Light"), 7);
    displays_->records = {Record(Panel, Type7Adapter)};
    action.Init();
    EXPECT_EQ(action.ModeIdOf(u"Low Blue Light"), 77);
    EXPECT_EQ(action.ModeNameOf(5), u"");
    EXPECT_EQ(action.ModeNameOf(4), u"");
    // The monitor offers 2, 4 and 5 as well, but the calibrated table has no names for them, so
    // five of the eight modes are listed.
    osd_->supported = {0, 2, 4, 5, 10, 11, 12, 77};
    std::vector<std::u16string> presets;
    ASSERT_TRUE(action.GetPresets(0, presets));
    EXPECT_EQ(presets, (std::vector<std::u16string>{u"Default", u"Web (sRGB)", u"Printing and Imaging (Adobe RGB)",
                                                    u"Photos and Videos (DCI-P3)", u"Low Blue Light"}));
}

TEST_F(AppSyncActionTest, AnUnconfirmedWriteOnAnotherCalibratedDisplayShowsNothing)
{
    displays_->records = {Record(Panel, Type7Adapter)};
    osd_->current = 0;
    // The write of 13 goes out but the mode stays 0, so reading it back does not confirm the
    // change and no balloon appears.
    osd_->followWrites = false;
    auto& action = MakeAction();
    ASSERT_TRUE(action.ApplyPreset(static_cast<std::int32_t>(Panel), u"Native"));
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 13}}));
    EXPECT_TRUE(action.balloons.empty());

    osd_->followWrites = true;
    ASSERT_TRUE(action.ApplyPreset(static_cast<std::int32_t>(Panel), u"Web (sRGB)"));
    // The left side is still "Default", since the unconfirmed write never changed the mode.
    EXPECT_EQ(action.balloons, (std::vector<std::u16string>{u"Default -> Web (sRGB)"}));
}

TEST_F(AppSyncActionTest, PresetNamesBecomeTheUsersTextsAndBack)
{
    // Only two texts are translated: 140 takes the place of "Default" and 148 that of "Low Blue
    // Light". Every other name has to pass through both conversions unchanged.
    Platform::SetExecutableStrings({{140, "Standardwert"}, {148, "Blaulicht"}});
    displays_->records = {Record(Panel, Type10Adapter)};
    auto& action = MakeAction();
    std::u16string text = u"Low Blue Light";
    action.ToDisplayText(text);
    EXPECT_EQ(text, u"Blaulicht");
    action.ToPresetName(text);
    EXPECT_EQ(text, u"Low Blue Light");
    for (std::u16string same : {u"Gaming", u"Native", u"unknown"}) {
        const std::u16string before = same;
        action.ToDisplayText(same);
        action.ToPresetName(same);
        EXPECT_EQ(same, before);
    }

    osd_->supported = {0, 10, 11, 12};
    // The old entry must be gone afterwards: the list is replaced, not added to.
    std::vector<std::u16string> texts{u"old"};
    ASSERT_TRUE(action.GetPresetTexts(0, texts));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Standardwert", u"Web (sRGB)",
                                                  u"Printing and Imaging (Adobe RGB)", u"Photos and Videos (DCI-P3)"}));
    char16_t buffer[8] = u"keep";
    // Four modes are supported, so index 7 is past the end and the buffer keeps its text.
    action.GetPresetName(7, buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"keep");
    // The size counts the terminator, so 8 units hold seven characters and "Web (sRGB)" is cut to
    // "Web (sR".
    action.GetPresetName(1, buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"Web (sR");
    char16_t whole[64] = {};
    EXPECT_EQ(std::u16string(action.GetPresetName(2, whole, 64)), u"Printing and Imaging (Adobe RGB)");
}

TEST_F(AppSyncActionTest, TheDesktopActionIsStoredAsAPresetName)
{
    Platform::SetExecutableStrings({{148, "Blaulicht"}});
    displays_->records = {Record(Panel, Type10Adapter)};
    auto& action = MakeAction();
    EXPECT_EQ(action.GetDesktopAction(), u"Default");
    // Reading the action while nothing is stored also writes the default back, so the setting
    // exists from then on.
    EXPECT_EQ(DesktopValue(), "Default");

    // The translated text is turned back into the preset name before it is stored, which keeps the
    // setting valid if the user's language changes.
    ASSERT_TRUE(action.SetDesktopAction(3, u"Blaulicht"));
    EXPECT_EQ(DesktopValue(), "Low Blue Light");
    EXPECT_EQ(action.GetDesktopActionText(), u"Blaulicht");

    // Mode 0 is "Default" here, so the stored "Low Blue Light" is a real change and 77 gets
    // written.
    osd_->current = 0;
    ASSERT_TRUE(action.ApplyDesktopAction(9));
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 77}}));

    // A second action has to find the value in the stored settings, which shows that it is not
    // merely held by the first one.
    RecordingAction again;
    EXPECT_EQ(again.GetDesktopAction(), u"Low Blue Light");
}

TEST_F(AppSyncActionTest, AnApplicationsPresetComesFromItsDisplaysProfile)
{
    displays_->records = {Record(Panel, Type10Adapter, "NVK0A0A"), Record(Other, Type10Adapter, "NVK0B0B")};
    auto config = AppSyncConfig::Instance();
    ASSERT_TRUE(config);
    std::string panelKey;
    // The store is keyed by the display's own id text, so it is taken from the record here rather
    // than spelled out.
    displays_->GetDisplayUid(displays_->records[0], panelKey);
    const std::u16string panel = Platform::Utf8ToUtf16(panelKey);
    config->WithActionStore([&](AppActionStore& store) {
        // The panel's entry holds a bare file name, yet the lookups below pass a full path: a bare
        // name stands for that program in any folder.
        store.AddAndSet(panel, u"editor.exe", u"Native");
        store.AddAndSet(u"AppSync All Display", u"c:\\apps\\editor.exe", u"Web (sRGB)");
    });

    std::u16string preset;
    config->SetProfileName(u"per display");
    EXPECT_TRUE(AppSyncAction_NorvikAIO::LookupPreset(*config, panel, u"c:\\apps\\editor.exe", preset));
    EXPECT_EQ(preset, u"Native");
    // This profile name switches the lookup from the display's own entries to the shared ones, so
    // the same application now gives "Web (sRGB)".
    config->SetProfileName(u"AppSync All Display");
    EXPECT_TRUE(AppSyncAction_NorvikAIO::LookupPreset(*config, panel, u"c:\\apps\\editor.exe", preset));
    EXPECT_EQ(preset, u"Web (sRGB)");

    config->SetProfileName(u"per display");
    osd_->current = 0;
    auto& action = MakeAction();
    // Outside a supported platform every listed display is tried; only the panel is written.
    EXPECT_TRUE(action.ApplyForAppKey({static_cast<std::int32_t>(Other), static_cast<std::int32_t>(Panel), 42},
                                      u"c:\\apps\\editor.exe"));
    EXPECT_EQ(Writes(), (std::vector<Testing::OsdWrite>{{Panel, 0xDC, 13}}));
    // Display 42 is in no record, so nothing is applied and the call reports false.
    EXPECT_FALSE(action.ApplyForAppKey({42}, u"c:\\apps\\editor.exe"));

    // The earlier call left the monitor in mode 13, which is "Native" already; without the reset
    // no second write would be made.
    osd_->current = 0;
    EXPECT_TRUE(action.ApplyForApp({PanelIndex}, AppID(u"c:\\apps\\editor.exe", u"Editor")));
    EXPECT_EQ(Writes().size(), 2u);
}

} // namespace
} // namespace Lumira
