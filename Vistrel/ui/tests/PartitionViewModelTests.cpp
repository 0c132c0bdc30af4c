/*
 * Exercises the drawing of a custom grid as SVG and the partition view model behind the page. The
 * first tests run both without a plug-in; the others share a fixture that puts the partition
 * plug-in and a simulated displays plug-in into a test product. Requests go in through GetData,
 * SetData and Call, and results are read from the JSON text, the plug-in's stored layouts or the
 * recorded page calls.
 */
#include "Simulators/machine/MachineBuilders.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/ScreenUtil.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"
#include "Vistrel/ui/tests/PageRecorder.h"
#include "Vistrel/ui/viewmodels/CustomGridSvg.h"
#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Lumira {
namespace {

// Matches may overlap, because each search resumes one character after the last hit and not after
// its end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(CustomGridSvgTest, OnlyInnerEdgesAreDrawn)
{
    // The two halves share the edge at 0.5, yet one line is expected, at 0.5 * 580 = 290 and
    // running the full height of 312.
    const std::string two = BuildCustomGridSvg({{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}});
    EXPECT_EQ(Count(two, "<line "), 1u);
    EXPECT_NE(two.find(R"(stroke-dasharray="16.2647,16.2647" x1="290.0" y1="0.0" x2="290.0" y2="312.0"/>)"),
              std::string::npos)
        << two;
    // The left and top edges of this cell are inner ones and still give no line; its right and
    // bottom edges lie on the border. A cell is thus expected to draw only its right and bottom
    // edges, which is how a shared edge comes out once.
    EXPECT_EQ(Count(BuildCustomGridSvg({{0.5f, 0.5f, 1.0f, 1.0f}}), "<line "), 0u);
    const std::string rows = BuildCustomGridSvg({{0.0f, 0.0f, 1.0f, 0.25f}});
    EXPECT_NE(rows.find(R"("16.7059,16.7059" x1="0.0" y1="78.0" x2="580.0" y2="78.0")"), std::string::npos) << rows;
    const std::string empty = BuildCustomGridSvg({});
    EXPECT_NE(empty.find("<g id=\"custom_partition\">\n</g></svg>"), std::string::npos);
    EXPECT_EQ(empty.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
}

TEST(PartitionViewModelTest, WithoutThePlugInTheTemplateIsFourAndNothingElseActs)
{
    vmDP_Vistrel model(nullptr, nullptr);
    std::string out;
    EXPECT_TRUE(model.GetData("template", out));
    EXPECT_EQ(out, R"({"name":"dp.template","supported":1,"value":4})");
    out.clear();
    EXPECT_FALSE(model.GetData("en_dp", out));
    EXPECT_FALSE(model.SetData("partition", "2"));
    EXPECT_TRUE(model.Call("get_custom_svg", "", out));
    EXPECT_NE(out.find("custom_partition"), std::string::npos);
    EXPECT_FALSE(model.Call("identify", "", out));
}

// As the product line's displays plug-in: the control screen is kept apart
// from the current display.
class ControlScreenDisplays : public Testing::TopologyDisplays {
public:
    using TopologyDisplays::TopologyDisplays;
    std::uint32_t SetCurrentScreen(std::uint32_t display) override { return screen_ = display; }
    // Zero means that no screen has been chosen yet; the base class then answers.
    std::uint32_t GetCurrentScreen() override
    {
        return screen_.load() != 0 ? screen_.load() : TopologyDisplays::GetCurrentScreen();
    }

private:
    std::atomic<std::uint32_t> screen_{0};
};

// The factories hand out new objects and keep a plain pointer to each, so a test can prepare or
// inspect a plug-in directly. The fixture does not delete through these pointers and leaves that
// to the product.
class PartitionViewModelPlugInTest : public Platform::Testing::PlatformTest {
protected:
    PartitionViewModelPlugInTest()
    {
        Testing::UseTopologyMachine();
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) {
                              return displays_ = new ControlScreenDisplays(owner);
                          }));
        product_.Register(PluginIds::Partition, Testing::MakePluginFactory([this](IProduct* owner) {
                              return plugin_ = new DPPlugin_Vistrel(owner);
                          }));
        model_ = std::make_unique<vmDP_Vistrel>(&page_.presenter, &product_);
    }
    ~PartitionViewModelPlugInTest() override
    {
        // The model was built on the product, so it goes before the product's plug-ins are
        // deleted; member destruction alone would come too late, after this body.
        model_.reset();
        product_.DeletePlugins();
    }

    Testing::PluginTestProduct product_;
    Testing::PageRecorder page_;
    ControlScreenDisplays* displays_ = nullptr;
    DPPlugin_Vistrel* plugin_ = nullptr;
    std::unique_ptr<vmDP_Vistrel> model_;
};

TEST_F(PartitionViewModelPlugInTest, TheTemplateOfTheControlScreenIsThePlugInsOrFour)
{
    std::string out;
    ASSERT_NE(plugin_, nullptr);
    EXPECT_TRUE(model_->GetData("template", out));
    EXPECT_EQ(out, R"({"name":"dp.template","supported":1,"value":4})");
    DisplayInfo second;
    ASSERT_TRUE(displays_->GetDisplayInfo(0x10002, second));
    product_.dwords[{DisplayUidOf(second), "TemplateType"}] = 7;
    plugin_->LoadDisplayLayouts();
    // No control screen has been set, so ControlScreenDisplays passes the question to its base,
    // and moving the current display moves the answer from 4 to 7.
    displays_->SetCurrent(0x10002);
    EXPECT_TRUE(model_->GetData("template", out));
    EXPECT_EQ(out, R"({"name":"dp.template","supported":1,"value":7})");
}

TEST_F(PartitionViewModelPlugInTest, PartitionEventsReachThePageOnlyForTheControlScreen)
{
    struct Case {
        std::int32_t screen;
        bool pushed;
    };
    // Screen 1 has to stay last: the check after the loop reads the calls left by the final round.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        page_.Calls().clear();
        const PartitionChangedEventArgs changed(c.screen, 22);
        product_.RaiseData(PluginIds::Partition, &changed);
        EXPECT_EQ(!page_.Calls().empty(), c.pushed) << c.screen;
    }
    EXPECT_EQ(page_.Calls(), (std::vector<std::string>{R"(update_Data({"name":"dp.partition","value":22,"disp":1}))"}));
    page_.Calls().clear();
    const DataEventArgs saved("dp_custom_saved");
    product_.RaiseData(PluginIds::Partition, &saved);
    // The same event name from another plug-in must add nothing. The calls are not cleared in
    // between, so a push for it would show as a second entry.
    const DataEventArgs other("dp_custom_saved");
    product_.RaiseData(PluginIds::Displays, &other);
    EXPECT_EQ(page_.Calls(),
              (std::vector<std::string>{R"(update_Data({"name":"dp.save_partition","value":1,"supported":1}))"}));
    // Without the product's adapter a screen change is not shown.
    page_.Calls().clear();
    const DataEventArgs screen("dp.screen_changed");
    product_.RaiseData(PluginIds::Partition, &screen);
    EXPECT_TRUE(page_.Calls().empty());
}

TEST_F(PartitionViewModelPlugInTest, OnlyLayoutsThePlugInCanLayOutAreStored)
{
    struct Case {
        const char* name;
        const char* text;
        std::int32_t stored;
    };
    const std::int32_t before = 3;
    // "x" reads as 0, and 0 is stored as a layout. An overflowing number read as 0 would be stored
    // in the same way, so the expected 3 tells the two apart.
    for (const Case& c : {Case{"built-in", "5", 5}, Case{"template", "29", 29}, Case{"no number", "x", 0},
                          Case{"past the table", "99", before}, Case{"none", "-1", before},
                          Case{"gap in the table", "13", before},
                          Case{"past the 32-bit range is its limit, not 0", "99999999999", before},
                          Case{"below the 32-bit range", "-99999999999", before}}) {
        // SetData and Call must behave alike; both answer false even when the layout was stored,
        // so only the plug-in shows the outcome.
        for (const bool call : {false, true}) {
            static_cast<void>(plugin_->SetLayoutType(1, before));
            ASSERT_EQ(plugin_->GetLayoutType(1), before);
            std::string out;
            EXPECT_FALSE(call ? model_->Call("set_partition", c.text, out) : model_->SetData("partition", c.text));
            EXPECT_EQ(plugin_->GetLayoutType(1), c.stored) << c.name << (call ? " (call)" : "");
        }
    }
}

TEST_F(PartitionViewModelPlugInTest, PartitioningIsOnForAnyNumberButZeroAsTheCLibraryConvertsIt)
{
    // The switch holds only with the product's display adapter.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        machine.adapters.front().subSysId = Simulators::kProductAdapterSubSysId;
        machine.adapters.front().pnpDeviceId.clear();
    }));
    // Leading blanks and a plus sign are accepted and trailing text is ignored: " 7x" is 7 and
    // switches on. Text without digits counts as 0, while numbers beyond 32 bits of either sign
    // stay nonzero.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true},           {"0", false},           {" 7x", true}, {"", false},
                 {"99999999999", true}, {"off", false},         {"-99999999999", true},
                 {"+0", false}};
    for (const auto& c : cases) {
        EXPECT_FALSE(model_->SetData("en_dp", c.value)) << c.value;
        std::string out;
        static_cast<void>(model_->GetData("en_dp", out));
        EXPECT_EQ(out, std::string(R"({"name":"dp.en_dp","value":)") + (c.on ? "1" : "0") + "}") << c.value;
    }
}

TEST_F(PartitionViewModelPlugInTest, ThePreviewsGridNumberIsReadAsTheCLibraryConvertsIt)
{
    // Grid 0 of the control screen is a two-column grid; a number past the
    // grids shows the screen's layout instead.
    ASSERT_TRUE(plugin_->SetTemplateRects(0, {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}}, 0));
    const auto preview = [this](const char* number) {
        std::string svg;
        EXPECT_TRUE(model_->Call("get_custom_svg", number, svg)) << number;
        return svg;
    };
    const std::string grid = preview("0");
    const std::string layout = preview("9");
    // Were the two drawings equal, the cases below could not tell which one was shown.
    ASSERT_NE(grid, layout);
    // Empty and non-numeric text read as 0 and pick grid 0. An overflowing number must not turn
    // into 0, or the grid would appear in place of the layout.
    const struct {
        const char* number;
        bool grid;
    } cases[] = {{"", true}, {"x", true}, {" 0th", true}, {"99999999999", false}, {"-99999999999", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(preview(c.number), c.grid ? grid : layout) << c.number;
    }
}

TEST_F(PartitionViewModelPlugInTest, LayoutsAreThoseOfTheScreenThePageChose)
{
    std::vector<std::string> names;
    ScreenUtil(displays_).FillScreenNames(names);
    ASSERT_EQ(names.size(), 2u);
    static_cast<void>(plugin_->SetLayoutType(1, 3));
    static_cast<void>(plugin_->SetLayoutType(2, 3));
    ASSERT_TRUE(model_->SetData("screen_names", names[1]));
    // Choosing a control screen leaves the current display at the first one. Without this
    // difference the test could not tell which of the two the view model follows.
    ASSERT_EQ(displays_->GetCurrentDisplay(), 0x10001u);

    EXPECT_FALSE(model_->SetData("partition", "5"));
    EXPECT_EQ(plugin_->GetLayoutType(2), 5);
    EXPECT_EQ(plugin_->GetLayoutType(1), 3);
    std::string out;
    EXPECT_TRUE(model_->GetData("partition", out));
    EXPECT_EQ(out, R"({"name":"dp.partition","value":5})");
    EXPECT_FALSE(model_->Call("set_partition", "21", out));
    EXPECT_EQ(plugin_->GetLayoutType(2), 21);
    EXPECT_EQ(plugin_->GetLayoutType(1), 3);
}

TEST_F(PartitionViewModelPlugInTest, ScreenNamesAnswerAndPickTheControlScreen)
{
    std::string out;
    EXPECT_TRUE(model_->GetData("screen_names", out));
    EXPECT_EQ(out.rfind(R"({"name":"dp.screen_names","value":"1 - )", 0), 0u) << out;
    std::vector<std::string> names;
    ScreenUtil(displays_).FillScreenNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(model_->SetData("screen_names", names[1]));
    EXPECT_EQ(displays_->GetCurrentScreen(), 0x10002u);
    out.clear();
    // The answer is false although the object is written; out is emptied first so that the text
    // can only come from this call.
    EXPECT_FALSE(model_->GetData("en_dp", out));
    EXPECT_EQ(out.rfind(R"({"name":"dp.en_dp","value":)", 0), 0u) << out;
}

} // namespace
} // namespace Lumira
