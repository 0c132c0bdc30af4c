#include "Vistrel/core/containers/DisplayHotKey.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"
#include "Vistrel/ui/tests/PageRecorder.h"
#include "Vistrel/ui/viewmodels/DisplayUtil.h"
#include "Vistrel/ui/viewmodels/DisplayVM_NorvikAIO.h"

#include "Platform/display/DisplaySettings.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Lumira {
namespace {

// Ids of the simulated displays. The names built by the model number A as 1 and B as 2, and A is
// the current display when a test starts.
constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;

// The topology machine's displays, keeping the mode and rotation changes asked of them.
class RecordingDisplays : public Testing::TopologyDisplays {
public:
    using TopologyDisplays::TopologyDisplays;
    bool ChangeModeAsync(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t rate) override
    {
        changes.push_back({display, width, height, rate});
        return false;
    }
    std::int32_t SetRotation(std::uint32_t display, std::uint32_t rotation) override
    {
        rotations.push_back({display, rotation});
        return 0;
    }
    std::int32_t SetPrimaryDisplay(std::uint32_t display) override
    {
        primaries.push_back(display);
        return 0;
    }
    bool SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey,
                   std::string_view name) override
    {
        hotKeys.push_back({std::to_string(type), std::to_string(modifiers), std::to_string(virtualKey),
                           std::string(name)});
        return true;
    }
    std::vector<std::vector<std::int64_t>> changes;
    std::vector<std::vector<std::string>> hotKeys; // type, modifiers, key, name
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rotations;
    std::vector<std::uint32_t> primaries;
};

class DisplayViewModelTest : public Platform::Testing::PlatformTest {
protected:
    // The topology machine has to be in place before the plug-in is created, since the plug-in
    // stands for that machine's displays.
    DisplayViewModelTest()
    {
        Testing::UseTopologyMachine();
        // The factory leaves the plug-in's address in displays_ when the product runs it, which is
        // how the test reaches an object it does not create itself.
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) {
                              return displays_ = new RecordingDisplays(owner);
                          }));
        // By the time the model is built the factory must have run, because the next statements
        // already go through displays_. The names are changed after that, so the model has to read
        // them at query time and not keep those from its construction.
        model_ = std::make_unique<DisplayVM_NorvikAIO>(&page_.presenter, &product_);
        displays_->Amend(A, [](DisplayInfo& r) { r.monitorName = "Alpha", r.serial = "11"; });
        displays_->Amend(B, [](DisplayInfo& r) { r.monitorName = "Beta", r.serial = "22"; });
    }
    // The model was given pointers to the product and the presenter, so it goes before both.
    ~DisplayViewModelTest() override { model_.reset(); }

    // A refused key is reported with its name but does not stop the test; the caller then compares
    // whatever text came back.
    std::string Get(std::string_view key)
    {
        std::string out;
        EXPECT_TRUE(model_->GetData(key, out)) << key;
        return out;
    }

    // The model is declared last, so it would be destroyed before the product and the recorder
    // even without the explicit reset.
    Testing::PluginTestProduct product_;
    Testing::PageRecorder page_;
    // Not owned here. It stays null until the factory runs and must not be used after the
    // product's plug-ins are deleted.
    RecordingDisplays* displays_ = nullptr;
    std::unique_ptr<DisplayVM_NorvikAIO> model_;
};

TEST_F(DisplayViewModelTest, TwoDisplaysAreNumberedAndANameSelectsItsDisplay)
{
    // A name is made of number, monitor name and serial: 1, Alpha and 11 give "1 - Alpha(11)". The
    // value entry is the current display and the values list them in number order.
    EXPECT_EQ(Get("dispnames"),
              R"j({"name":"display.dispnames","value":"1 - Alpha(11)","values":["1 - Alpha(11)","2 - Beta(22)"]})j");
    EXPECT_TRUE(model_->SetData("dispnames", "2 - Beta(22)"));
    EXPECT_EQ(displays_->GetCurrentDisplay(), B);
    // The lookup compares the whole text including the number, so "Beta(22)" alone finds nothing
    // and gives 0, the answer for no display.
    DisplayUtil util(displays_);
    EXPECT_EQ(util.FindDisplayByName("Beta(22)"), 0u);
}

TEST_F(DisplayViewModelTest, CloneNumbersJoinAndOneDisplayGoesWithoutNumber)
{
    // The clone state is set on a local copy; the plug-in's own record of A stays unchanged. The
    // numbers come from looking up both members in the utility's list, 1 for A and 2 for B, joined
    // as "1|2".
    DisplayInfo a;
    ASSERT_TRUE(displays_->GetDisplayInfo(A, a));
    a.inCloneGroup = true;
    a.cloneMembers = {A, B};
    DisplayUtil util(displays_);
    EXPECT_EQ(util.FormatDisplayName(a), "1|2 - Alpha(11)");
    // The filter leaves one display in the list, and with nothing to tell apart the "2 - " prefix
    // is dropped.
    DisplayUtil onlyB(displays_, [](const DisplayInfo& r) { return r.displayId == B; });
    EXPECT_EQ(onlyB.GetDisplayName(B), "Beta(22)");
}

// B runs at 2560x1440. The test first confirms that the frequency answer has a list at all, then
// takes that size out of the mode list and expects the fallback rate.
TEST_F(DisplayViewModelTest, AnUnlistedSizeOffersSixtyHertz)
{
    displays_->SetCurrent(B);
    const std::string listed = Get("frequency");
    EXPECT_NE(listed.find(R"("values":[)"), std::string::npos) << listed;
    std::vector<DisplaySetting> modes;
    displays_->GetModeList(B, modes);
    std::erase_if(modes, [](const DisplaySetting& m) { return m.width == 2560 && m.height == 1440; });
    // A displays plug-in whose list lacks the current size.
    struct Lacking : RecordingDisplays {
        using RecordingDisplays::RecordingDisplays;
        // The comma expression copies the stored list to the caller and then yields true, so the
        // query succeeds even while the list is empty.
        bool GetModeList(std::uint32_t, std::vector<DisplaySetting>& out) override { return (out = list), true; }
        std::vector<DisplaySetting> list;
    };
    // The old model goes before the plug-ins it works with are deleted. Registering the new
    // factory must come before building the next model, which would otherwise find no displays
    // plug-in.
    model_.reset();
    // From here on displays_ refers to the deleted plug-in, so the rest of the test uses the new
    // pointer.
    product_.DeletePlugins();
    Lacking* lacking = nullptr;
    product_.Register(PluginIds::Displays, Testing::MakePluginFactory([&](IProduct* owner) {
                          return lacking = new Lacking(owner);
                      }));
    // With a null presenter the model still answers queries; there is just no page to update.
    model_ = std::make_unique<DisplayVM_NorvikAIO>(nullptr, &product_);
    // The list is filled after the model exists, which works because the plug-in hands it out
    // afresh on each GetModeList call.
    lacking->list = modes;
    lacking->SetCurrent(B);
    const std::string text = Get("frequency");
    EXPECT_NE(text.find(R"("values":["60"])"), std::string::npos) << text;
}

// A's source offers 1280x720 at 60 Hz and 1920x1080 at 60 and 75 Hz.
void GiveAModes()
{
    // The assertion leaves this helper and not the calling test, which runs on with the machine's
    // earlier modes if the update fails.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        machine.adapters.front().outputs.front().modes = {{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 75}};
    }));
}

// A size needs its "x" and a rotation its comma. "1920" and "2" lack them, so the plug-in is not
// asked; "x" has the separator but no size and is refused as well. Keys are case-sensitive, so
// "Resolution" does nothing.
TEST_F(DisplayViewModelTest, ValuesWithoutTheirSeparatorChangeNothing)
{
    GiveAModes();
    struct Case {
        const char* key;
        const char* value;
        bool result;
        std::size_t changes;
        std::size_t rotations;
    };
    for (const Case& c : {Case{"resolution", "1920", false, 0, 0}, Case{"resolution", "x", false, 0, 0},
                          Case{"resolution", "1280x720", true, 1, 0}, Case{"rotation", "2", false, 0, 0},
                          Case{"rotation", "2,3", false, 0, 1}, Case{"frequency", "fast", false, 0, 0},
                          Case{"frequency", "75", true, 1, 0}, Case{"Resolution", "1280x720", false, 0, 0}}) {
        // Both lists are emptied per case, so the expected counts of 0 or 1 belong to that value
        // alone.
        displays_->changes.clear();
        displays_->rotations.clear();
        EXPECT_EQ(model_->SetData(c.key, c.value), c.result) << c.key << " " << c.value;
        EXPECT_EQ(displays_->changes.size(), c.changes) << c.key << " " << c.value;
        EXPECT_EQ(displays_->rotations.size(), c.rotations) << c.key << " " << c.value;
    }
    model_->SetData("rotation", "2,3");
    // The first number is the display and the second the rotation. 2 is neither A nor B, so the
    // model passes the display number on without looking it up.
    EXPECT_EQ(displays_->rotations.back(), std::make_pair(2u, 3u));
}

// As the C library converts them: no number is 0, digits past the 32-bit
// range are its nearest limit.
TEST_F(DisplayViewModelTest, NumbersAreReadAsTheCLibraryConvertsThem)
{
    // The signed result is handed on as unsigned. In "-99999999999, 1st" the first number stops at
    // the lowest 32-bit value, seen as 0x80000000, and the second skips the blank and ends at "s",
    // giving 1. Likewise -3 arrives as 0xFFFFFFFD.
    const struct {
        const char* key;
        const char* value;
        std::vector<std::uint32_t> asked; // display and rotation, or the primary display
    } cases[] = {
        {"rotation", "2,99999999999", {2, 0x7FFFFFFF}},
        {"rotation", "-99999999999, 1st", {0x80000000, 1}},
        {"rotation", " +1x,-3", {1, 0xFFFFFFFD}},
        {"rotation", "left,", {0, 0}},
        {"primary", "99999999999", {0x7FFFFFFF}},
        {"primary", " 2nd", {2}},
        {"primary", "none", {0}},
    };
    for (const auto& c : cases) {
        displays_->rotations.clear();
        displays_->primaries.clear();
        EXPECT_FALSE(model_->SetData(c.key, c.value)) << c.key << " " << c.value;
        if (std::string_view(c.key) == "rotation") {
            // Must stop the test on failure, since back() on an empty vector is undefined.
            ASSERT_EQ(displays_->rotations.size(), 1u) << c.value;
            EXPECT_EQ(displays_->rotations.back(), std::make_pair(c.asked[0], c.asked[1])) << c.value;
        } else {
            // Comparing the whole vector also proves that the primary display was set exactly
            // once.
            EXPECT_EQ(displays_->primaries, c.asked) << c.value;
        }
    }
}

// Accepted values must come from the current display's mode list. The recorder never applies a
// change, so A stays at 1920x1080 through the loop; that size offers 60 and 75 Hz, which is why 75
// passes and 120 does not.
TEST_F(DisplayViewModelTest, ASizeRateOrNameNoDisplayHasIsRefusedAndChangesNothing)
{
    GiveAModes();
    struct Case {
        const char* key;
        const char* value;
        bool result;
    };
    for (const Case& c : {Case{"resolution", "1234x567", false}, Case{"resolution", "2560x1440", false},
                          Case{"resolution", "1920x1080", true}, Case{"frequency", "120", false},
                          Case{"frequency", "75", true}, Case{"dispnames", "9 - Nobody(0)", false},
                          Case{"dispnames", "", false}}) {
        displays_->changes.clear();
        EXPECT_EQ(model_->SetData(c.key, c.value), c.result) << c.key << " " << c.value;
        // An accepted size or rate makes one request, while a name selects a display and never
        // counts as a mode change.
        EXPECT_EQ(displays_->changes.size(), c.result && c.key != std::string_view("dispnames") ? 1u : 0u)
            << c.key << " " << c.value;
        EXPECT_EQ(displays_->GetCurrentDisplay(), A) << c.key << " " << c.value;
    }
    // The size the list lacks is refused for B as well, whose list is its current mode.
    ASSERT_TRUE(model_->SetData("dispnames", "2 - Beta(22)"));
    // The same text was accepted while A was current, so the check follows the selected display
    // and not the machine as a whole.
    EXPECT_FALSE(model_->SetData("resolution", "1920x1080"));
    EXPECT_TRUE(model_->SetData("resolution", "2560x1440"));
}

// This fixture's plug-in does not implement the all-in-one interface, so HDR is reported as
// unsupported instead of the query failing.
TEST_F(DisplayViewModelTest, RotationIsAQuotedTextAndHdrIsOffWithoutTheAllInOnePart)
{
    EXPECT_EQ(Get("rotation"), R"({"name":"display.rotation","values":"1"})");
    EXPECT_EQ(Get("hdr"), R"({"name":"display.hdr","supported":0,"value":0})");
    std::string out;
    // With no product display to return to, the command still succeeds and leaves the current
    // display alone.
    EXPECT_TRUE(model_->Call("set_selected", "", out));
    EXPECT_EQ(displays_->GetCurrentDisplay(), A);
}

TEST_F(DisplayViewModelTest, ThePanelWithoutDescriptionIsTheLaptopOnTheMakersSystems)
{
    // The high bit value marks an internal connection. Such a display is listed without its
    // serial: A still has serial 11, yet with an empty monitor name its entry is just "1 - ".
    displays_->Amend(A, [](DisplayInfo& r) { r.monitorName.clear(), r.outputTechnology = 0x80000000; });
    const std::string elsewhere = Get("dispnames");
    EXPECT_NE(elsewhere.find(R"j("values":["1 - ","2 - Beta(22)"])j"), std::string::npos) << elsewhere;

    // Works on a copy of the machine, which takes effect only when it is set as the current one.
    auto machine = *Platform::CurrentMachine();
    machine.adapters.front().subSysId = 0x22D81E2B; // one of the maker's systems
    machine.adapters.front().pnpDeviceId.clear();
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    // The system detection is reset after the machine has changed, so the next query judges the
    // new subsystem id rather than the earlier result.
    TestSystemInfo::ResetForTest();
    const std::string supported = Get("dispnames");
    EXPECT_NE(supported.find(R"j("values":["1 - Laptop","2 - Beta(22)"])j"), std::string::npos) << supported;
    // B is selected first, so that choosing "1 - Laptop" has to move the current display back to A
    // and cannot pass by leaving it where it was.
    EXPECT_TRUE(model_->SetData("dispnames", "2 - Beta(22)"));
    EXPECT_TRUE(model_->SetData("dispnames", "1 - Laptop"));
    EXPECT_EQ(displays_->GetCurrentDisplay(), A);
}

// A configuration change makes two updates in a fixed order: the event itself, then the fresh list
// of names. A settings change makes one.
TEST_F(DisplayViewModelTest, DisplayEventsBecomePageUpdates)
{
    const DataEventArgs config("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &config);
    ASSERT_EQ(page_.Calls().size(), 2u);
    EXPECT_EQ(page_.Calls()[0], R"(update_Data({"name":"evt.disp_config_changed","value":1}))");
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // rest of the list open.
    EXPECT_EQ(page_.Calls()[1].rfind(R"j(update_Data({"name":"display.dispnames","value":"1 - Alpha(11)")j", 0), 0u);
    page_.Calls().clear();
    const DataEventArgs setting("SettingChanged");
    product_.RaiseData(PluginIds::Displays, &setting);
    // The same event name from another plug-in must be ignored, as must an unknown event from the
    // displays plug-in; one update remains out of the three events.
    product_.RaiseData(PluginIds::Partition, &setting);
    const DataEventArgs unknown("Other");
    product_.RaiseData(PluginIds::Displays, &unknown);
    EXPECT_EQ(page_.Calls(), (std::vector<std::string>{R"(update_Data({"name":"evt.disp_setting_changed","value":1}))"}));
}

TEST_F(DisplayViewModelTest, AGoneViewModelHearsNoMoreEvents)
{
    // Calling the handler directly proves that this state does reach the page as two updates. The
    // count staying at 2 after the reset then shows that the model is no longer called, not that
    // the event is silent.
    model_->OnPluginState(PluginIds::Ddc, 1);
    EXPECT_EQ(page_.Calls().size(), 2u);
    model_.reset();
    product_.RaisePluginEvent(PluginIds::Ddc, 1);
    const DataEventArgs config("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &config);
    EXPECT_EQ(page_.Calls().size(), 2u);
}

// The page gets an object named "display." plus the key, and the order of its entries is part of
// what is checked.
TEST_F(DisplayViewModelTest, EachKeyAnswersTheObjectOfItsNameWithItsEntriesInOrder)
{
    GiveAModes();
    const struct {
        const char* key;
        std::vector<std::string> entries;
    } cases[] = {
        {"is_pref_res", {"name", "value"}},
        {"pref_res", {"name", "width", "height"}},
        {"current_res", {"name", "width", "height"}},
        {"desc", {"name", "value"}},
        {"pnp", {"name", "value"}},
        {"manu", {"name", "value"}},
        {"is_digital", {"name", "value"}},
        {"dispnames", {"name", "value", "values"}},
        {"screen_names", {"name", "value", "values"}},
        {"rotation", {"name", "values"}},
        {"hotkey_res", {"name", "mod", "vk", "is_valid", "hk_name"}},
        {"hotkey_freq", {"name", "mod", "vk", "is_valid", "hk_name"}},
        {"setting", {"name", "width", "height", "freq", "values"}},
        {"resolution", {"name", "value", "values"}},
        {"frequency", {"name", "value", "values"}},
        {"hdr", {"name", "supported", "value"}},
    };
    for (const auto& c : cases) {
        // The ordered variant keeps the entries as they stand in the text; the plain json type
        // would sort them by key and hide a changed order.
        const auto answer = nlohmann::ordered_json::parse(Get(c.key));
        // The default makes a missing name fail the comparison instead of throwing.
        EXPECT_EQ(answer.value("name", ""), "display." + std::string(c.key));
        std::vector<std::string> entries;
        for (const auto& item : answer.items()) {
            entries.push_back(item.key());
        }
        EXPECT_EQ(entries, c.entries) << c.key;
    }
    EXPECT_EQ(nlohmann::json::parse(Get("desc"))["value"], "Alpha");
    EXPECT_EQ(nlohmann::json::parse(Get("current_res"))["width"], 1920);
    // 1920x1080 is in the mode list twice, at 60 and at 75 Hz, but is offered once as a size.
    EXPECT_EQ(nlohmann::json::parse(Get("resolution"))["values"], (std::vector<std::string>{"1280x720", "1920x1080"}));
    // An unknown key counts as handled and leaves the caller's text untouched, so a true result
    // alone does not mean that there is an answer.
    std::string out = "kept";
    EXPECT_TRUE(model_->GetData("unknown", out));
    EXPECT_EQ(out, "kept");
}

TEST_F(DisplayViewModelTest, CommandsAnswerTheirOwnTextsAndUnknownOnesAreDeclined)
{
    GiveAModes();
    const struct {
        const char* command;
        const char* argument;
        bool result;
        const char* answer;
    } cases[] = {
        {"getinfo", "desc", true, "Alpha"},   {"getinfo", "is_digital", true, "1"},
        {"getinfo", "other", true, ""},       {"change_setting", "1920,1080,75", true, "0"},
        {"set_hotkey", "1,2,82,Ctrl+R", true, "1"},
        {"identify", "", true, ""},           {"Identify", "", false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(model_->Call(c.command, c.argument, out), c.result) << c.command << " " << c.argument;
        EXPECT_EQ(out, c.answer) << c.command << " " << c.argument;
    }
    EXPECT_EQ(displays_->changes, (std::vector<std::vector<std::int64_t>>{{A, 1920, 1080, 75}}));
}

// As the C library's scan reads "%u,%u,%u" and "%u,%u,%u,%s": it stops at the
// first text that does not fit, and what follows stays 0 or an empty name.
TEST_F(DisplayViewModelTest, ModeAndHotKeyArgumentsAreReadAsTheCLibraryScansThem)
{
    const struct {
        const char* argument;
        std::vector<std::int64_t> asked; // display, width, height, rate
    } modes[] = {
        {"1920,1080,75", {A, 1920, 1080, 75}},
        {"1920,1080", {A, 1920, 1080, 0}},
        {"1920,x,75", {A, 1920, 0, 0}},
        {" 1280, 720,60Hz", {A, 1280, 720, 60}},
        {"1920 ,1080,60", {A, 1920, 0, 0}},
        {"", {A, 0, 0, 0}},
        {"-1,4294967296,99999999999", {A, -1, 0, 1215752191}},
    };
    for (const auto& c : modes) {
        displays_->changes.clear();
        std::string out;
        EXPECT_TRUE(model_->Call("change_setting", c.argument, out)) << c.argument;
        EXPECT_EQ(out, "0") << c.argument;
        EXPECT_EQ(displays_->changes, (std::vector<std::vector<std::int64_t>>{c.asked})) << c.argument;
    }

    const std::string longest(DisplayHotKey::MaxName + 1, 'K');
    const struct {
        std::string argument;
        const char* answer;
        std::vector<std::string> asked; // type, modifiers, key, name; empty: nothing asked
    } hotKeys[] = {
        {"1,6,82,Ctrl+Alt+R", "1", {"1", "6", "82", "Ctrl+Alt+R"}},
        {"2,4,188,Shift+,", "1", {"2", "4", "188", "Shift+,"}},
        {"1,2,32,Ctrl+ ", "1", {"1", "2", "32", "Ctrl+"}},
        {"1,2,3, Page Up", "1", {"1", "2", "3", "Page"}},
        {"1,2", "1", {"1", "2", "0", ""}},
        {"1,2,x,Ctrl+X", "1", {"1", "2", "0", ""}},
        {"1,2,3,", "1", {"1", "2", "3", ""}},
        {"-1,2,3,F5", "1", {"4294967295", "2", "3", "F5"}},
        {"1,2,3," + longest, "1", {"1", "2", "3", longest}},
        // The page's name buffer holds 100 characters: a longer name is refused.
        {"1,2,3," + longest + "K", "0", {}},
    };
    for (const auto& c : hotKeys) {
        displays_->hotKeys.clear();
        std::string out;
        EXPECT_TRUE(model_->Call("set_hotkey", c.argument, out)) << c.argument;
        EXPECT_EQ(out, c.answer) << c.argument;
        EXPECT_EQ(displays_->hotKeys, c.asked.empty() ? std::vector<std::vector<std::string>>{}
                                                      : std::vector<std::vector<std::string>>{c.asked})
            << c.argument;
    }
}

// With neither presenter nor product the model must stay usable: it answers what needs no display,
// namely "supported" and the HDR state, and refuses the rest without a crash.
TEST(DisplayViewModelBareTest, WithoutDisplaysOnlySupportedAnswers)
{
    DisplayVM_NorvikAIO model(nullptr, nullptr);
    std::string out;
    EXPECT_TRUE(model.Call("getinfo", "supported", out));
    EXPECT_EQ(out, "1");
    EXPECT_FALSE(model.Call("identify", "", out));
    EXPECT_TRUE(model.GetData("hdr", out));
    EXPECT_EQ(out, R"({"name":"display.hdr","supported":0,"value":0})");
    EXPECT_FALSE(model.GetData("dispnames", out));
    EXPECT_FALSE(model.SetData("resolution", "1x1"));
}

// The all-in-one displays plug-in: HDR and the display the page selected.
class AllInOneDisplays : public RecordingDisplays, public IDisplay_NorvikAIO {
public:
    using RecordingDisplays::RecordingDisplays;
    bool IsHdrOn() override { return false; }
    std::int32_t GetProductDisplay() override { return selected; }
    void SetProductDisplay(std::int32_t display) override { selected = display; }
    // Kept apart from the current display, so the two can differ; it changes only when a product
    // display is stored.
    std::int32_t selected = 0;
};

// A DDC plug-in that becomes ready only when the test says so.
class LateDdc : public Testing::DdcStub {
public:
    using DdcStub::DdcStub;
    // Reports the state without advancing it, which keeps the plug-in unready until BecomeReady is
    // called.
    std::int32_t SetReady() override { return GetState(); }
    void BecomeReady() { ChangeState(Ready); }
};

// A is the all-in-one panel (an internal connection), B an external monitor.
class AllInOneDisplayViewModelTest : public Platform::Testing::PlatformTest {
protected:
    AllInOneDisplayViewModelTest()
    {
        Testing::UseTopologyMachine();
        // The detection result outlives a test, so it is cleared before the model can read it and
        // again when the fixture ends.
        TestSystemInfo::ResetForTest();
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) {
                              return displays_ = new AllInOneDisplays(owner);
                          }));
        product_.Register(PluginIds::Ddc, Testing::MakePluginFactory([this](IProduct* owner) {
                              return ddc_ = new LateDdc(owner);
                          }));
        // Fetching the plug-in runs its factory, so ddc_ is set before a test calls BecomeReady on
        // it.
        product_.GetPlugin(PluginIds::Ddc);
        model_ = std::make_unique<DisplayVM_NorvikAIO>(&page_.presenter, &product_);
        displays_->Amend(A, [](DisplayInfo& r) { r.monitorName = "Alpha", r.serial = "11", r.outputTechnology = 0x80000000; });
        displays_->Amend(B, [](DisplayInfo& r) { r.monitorName = "Beta", r.serial = "22"; });
    }
    ~AllInOneDisplayViewModelTest() override
    {
        model_.reset();
        TestSystemInfo::ResetForTest();
    }

    std::string Call(std::string_view command, std::string_view argument = "")
    {
        // The marker text tells a command that answered with an empty text from one that did not
        // touch it.
        std::string out = "unanswered";
        EXPECT_TRUE(model_->Call(command, argument, out)) << command;
        return out;
    }

    Testing::PluginTestProduct product_;
    Testing::PageRecorder page_;
    AllInOneDisplays* displays_ = nullptr;
    LateDdc* ddc_ = nullptr;
    std::unique_ptr<DisplayVM_NorvikAIO> model_;
};

// A non-zero number selects the panel; zero, an empty text or "x1", which reads as 0, selects the
// first display that is not the panel, here B. The DDC plug-in is not ready in this test, so
// set_internal finds the panel without it.
TEST_F(AllInOneDisplayViewModelTest, SetInternalChoosesThePanelOrLeavesItForTheFirstOtherDisplay)
{
    const struct {
        std::uint32_t before;
        const char* argument;
        std::uint32_t after;
    } cases[] = {{B, "1", A},           {A, "1", A},  {A, "0", B},
                 {B, "0", B},           {A, "", B},   {A, "x1", B},
                 // Past the 32-bit range the number is its nearest limit, not 0.
                 {B, "99999999999", A}, {B, "-99999999999", A}};
    for (const auto& c : cases) {
        displays_->SetCurrent(c.before);
        EXPECT_EQ(Call("set_internal", c.argument), "") << c.argument;
        EXPECT_EQ(displays_->GetCurrentDisplay(), c.after) << c.before << " " << c.argument;
    }
}

// is_internal asks about the current display and is_internal_attached about the machine, so with B
// current the answers are "0" and "1". Until the DDC plug-in is ready both are "0".
TEST_F(AllInOneDisplayViewModelTest, ThePanelIsKnownOnlyOnceTheDdcPlugInIsReadyExceptOnTheMakersSystems)
{
    displays_->SetCurrent(A);
    EXPECT_EQ(Call("is_internal"), "0");
    EXPECT_EQ(Call("is_internal_attached"), "0");

    ddc_->BecomeReady();
    EXPECT_EQ(Call("is_internal"), "1");
    EXPECT_EQ(Call("is_internal_attached"), "1");
    displays_->SetCurrent(B);
    EXPECT_EQ(Call("is_internal"), "0");
    EXPECT_EQ(Call("is_internal_attached"), "1");
    // Without the panel's internal connection no display is the product's.
    displays_->Amend(A, [](DisplayInfo& r) { r.outputTechnology = -1; });
    EXPECT_EQ(Call("is_internal_attached"), "0");

    // B is still current and no internal connection is left, so the final "1" can come only from
    // the recognised system.
    auto machine = *Platform::CurrentMachine();
    machine.adapters.front().subSysId = 0x22D81E2B; // one of the maker's systems
    machine.adapters.front().pnpDeviceId.clear();
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    TestSystemInfo::ResetForTest();
    EXPECT_EQ(Call("is_internal"), "1");
}

// Choosing by name stores the display as the product's. Moving the current display directly does
// not touch that, so set_selected can bring B back.
TEST_F(AllInOneDisplayViewModelTest, TheDisplayChosenByNameIsSelectedAgainBySetSelected)
{
    ASSERT_TRUE(model_->SetData("dispnames", "2 - Beta(22)"));
    EXPECT_EQ(displays_->selected, static_cast<std::int32_t>(B));
    displays_->SetCurrent(A);
    EXPECT_EQ(Call("set_selected"), "");
    EXPECT_EQ(displays_->GetCurrentDisplay(), B);
}

// A change reported too early is held back, not lost: becoming ready sends the two updates that
// the event alone would have caused.
TEST_F(AllInOneDisplayViewModelTest, ConfigurationChangesWaitForTheDdcPlugInWhichAnnouncesThemWhenReady)
{
    const DataEventArgs config("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &config);
    EXPECT_TRUE(page_.Calls().empty());

    ddc_->BecomeReady();
    // A has an internal connection in this fixture, so it is listed as "1 - Alpha" without its
    // serial, while B keeps "(22)".
    const std::vector<std::string> announced{
        R"(update_Data({"name":"evt.disp_config_changed","value":1}))",
        R"j(update_Data({"name":"display.dispnames","value":"1 - Alpha","values":["1 - Alpha","2 - Beta(22)"]}))j"};
    EXPECT_EQ(page_.Calls(), announced);
    page_.Calls().clear();
    // Once ready, a change goes straight to the page again.
    product_.RaiseData(PluginIds::Displays, &config);
    EXPECT_EQ(page_.Calls().size(), 2u);
}

TEST_F(AllInOneDisplayViewModelTest, SetPreferredResolutionAnswersWhetherItSwitched)
{
    GiveAModes();
    displays_->SetCurrent(A);
    EXPECT_EQ(Call("set_pref_res"), "0") << "already at its preferred size";
    // Shrinks the display through the platform itself, because the recorder would only note the
    // request and leave the size at 1920x1080.
    Platform::DEVMODEW smaller;
    // Only the fields named here are applied, so the refresh rate is not requested.
    smaller.dmFields = Platform::DM_PELSWIDTH | Platform::DM_PELSHEIGHT;
    smaller.dmPelsWidth = 1280;
    smaller.dmPelsHeight = 720;
    ASSERT_EQ(Platform::ChangeDisplaySettingsExW(u"\\\\.\\DISPLAY1", &smaller, nullptr, 0, nullptr),
              Platform::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Call("set_pref_res"), "1");
    // Reads the mode back from the machine. The recorder does not switch modes, so the command
    // must have changed it by a way other than ChangeModeAsync.
    Platform::DEVMODEW now;
    ASSERT_TRUE(Platform::EnumDisplaySettingsW(u"\\\\.\\DISPLAY1", Platform::ENUM_CURRENT_SETTINGS, &now));
    EXPECT_EQ(now.dmPelsWidth, 1920u);
    EXPECT_EQ(now.dmPelsHeight, 1080u);
}

} // namespace
} // namespace Lumira
