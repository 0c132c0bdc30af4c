/*
 * Checks how DPSettings keeps layout types and the on switch as stored strings, and custom grids
 * as one XML file for a monitor. The fixture puts a simulated two-screen machine in place, binds
 * the settings to an in-memory storage and to displays whose ids the tests control, and points
 * them at a folder under a temporary root. Tests then go in through settings_ and look at the
 * result from outside, in the storage's map or in the file's text. Loading is tested the other way
 * round, from hand-written files to the cells and the logged lines they give.
 */
#include "Vistrel/partition/data/DPSettings.h"
#include "Vistrel/partition/data/DPSettingsFile.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Lumira {
namespace {

// Ids that Amend takes; settings_ calls the same two displays screens 1 and 2.
constexpr std::uint32_t First = 0x10001;
constexpr std::uint32_t Second = 0x10002;

// Compared byte for byte with a saved file, so tabs, order and number format all count: 1/3 is
// written as 0.333333 and 0.25 stays as it is. The root's spelling is part of the format, as a
// file rooted DPSettings yields no cells.
constexpr std::string_view SavedThird = "<?xml version=\"1.0\"?>\n"
                                        "<DPSetings>\n"
                                        "\t<custom>\n"
                                        "\t\t<grid left=\"0\" top=\"0\" right=\"0.333333\" bottom=\"1\" />\n"
                                        "\t\t<grid left=\"0.333333\" top=\"0.25\" right=\"1\" bottom=\"1\" />\n"
                                        "\t</custom>\n"
                                        "\t<custom1 />\n"
                                        "\t<custom2 />\n"
                                        "\t<custom3 />\n"
                                        "</DPSetings>\n";

// Screen 1 is "SDC416C" with serial "12345678", screen 2 has neither text.
class DPSettingsTest : public Platform::Testing::PlatformTest {
protected:
    DPSettingsTest()
    {
        Platform::SimulatedMachine machine;
        for (int n = 1; n <= 2; ++n) {
            auto& adapter = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("gpu" + std::to_string(n), "Graphics", 0x8086, 0x9A49, 0));
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(n), "NVK",
                                                   static_cast<std::uint16_t>(0x4E20 + n), "Monitor");
            // Side by side: screen 1 spans x 0 to 1920, screen 2 spans 1920 to 3840.
            adapter.outputs.push_back(
                Simulators::MakeOutput(n, RECT{1920 * (n - 1), 0, 1920 * n, 1080}, std::move(monitor)));
        }
        machine.adapters.front().outputs.front().primary = true;
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        // An optional, because a plain member would be built before this body has put the
        // simulated machine in place.
        displays_.emplace();
        displays_->Amend(First, [](DisplayInfo& r) {
            r.pnpId = "SDC416C";
            r.productId = "SDC416C";
            r.serial = "12345678";
        });
        // With no texts at all, screen 2 exercises the fallback names in both the storage key and
        // the file name.
        displays_->Amend(Second, [](DisplayInfo& r) {
            r.pnpId.clear();
            r.productId.clear();
            r.serial.clear();
        });
        settings_.Bind(&storage_, &*displays_);
        settings_.SetDataFolder(DPSettings::DefaultDataFolder() + "\\NKVL");
        // An ofstream makes no directories, so the folder must exist before WriteFile is used in a
        // test that has saved nothing.
        EXPECT_TRUE(Platform::CreateDirectoryChain(Host(settings_.GetDataFolder())));
    }
    // The write fault, the log level and the current machine outlive a test object. Resetting them
    // here also covers a test that a failed ASSERT leaves early, before its own clean-up lines.
    ~DPSettingsTest() override
    {
        Platform::SetAtomicWriteFaultForTest(false);
        SetDebugLogLevel(0);
        Platform::ResetCurrentMachine();
    }

    static std::filesystem::path Host(const std::string& windowsPath)
    {
        const auto host = Platform::MapWindowsPath(windowsPath);
        // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(host.has_value()) << windowsPath;
        return host.value_or(std::filesystem::path());
    }
    std::string FileText(std::uint32_t screen)
    {
        return Platform::ReadWholeFile(Host(settings_.GetFilePath(screen))).value_or("<none>");
    }
    void WriteFile(std::uint32_t screen, std::string_view text)
    {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the next load; binary mode keeps the bytes as given.
        std::ofstream(Host(settings_.GetFilePath(screen)), std::ios::binary) << text;
    }
    std::string Stored(const std::string& key, const std::string& name)
    {
        const auto found = storage_.strings.find({key, name});
        // The marker tells a key that was not written from one written as empty text.
        return found == storage_.strings.end() ? "<none>" : found->second;
    }

    // settings_ holds pointers to storage_ and displays_. Members are destroyed in reverse order,
    // so it must stay declared after both.
    Testing::PluginTestProduct storage_;
    std::optional<Testing::MachineDisplays> displays_;
    DPSettings settings_;
};

TEST_F(DPSettingsTest, LayoutTypesAreWrittenUnderEachMonitorsKeyOnlyWhenTheyChange)
{
    EXPECT_TRUE(settings_.StoreLayoutType(1, 3));
    // Counts as a change although -1 is also what an unstored screen reads as, see screen 3 below.
    EXPECT_TRUE(settings_.StoreLayoutType(2, -1));
    // The machine has no screen 7, so its value goes under the shared "Default Display" key.
    EXPECT_TRUE(settings_.StoreLayoutType(7, 12));
    EXPECT_EQ(Stored("SDC416C\\12345678", "dp_partition"), "3");
    EXPECT_EQ(Stored("Generic Display\\0000-0000", "dp_partition"), "-1");
    EXPECT_EQ(Stored("Default Display", "dp_partition"), "12");

    // Emptying the storage makes a repeated write visible: the same value returns false and leaves
    // no string, while GetLayoutType still answers 3 without it.
    storage_.strings.clear();
    EXPECT_FALSE(settings_.StoreLayoutType(1, 3));
    EXPECT_EQ(Stored("SDC416C\\12345678", "dp_partition"), "<none>");
    EXPECT_EQ(settings_.GetLayoutType(1), 3);
    EXPECT_EQ(settings_.GetLayoutType(3), -1);
}

TEST_F(DPSettingsTest, TheOnSwitchIsItsTextsLeadingNumberAndAbsentLeavesTheCallersValue)
{
    // Tried from true and from false, so a call that wrote a fixed value would fail one of the
    // two.
    bool on = true;
    EXPECT_FALSE(settings_.GetEnabled(on));
    EXPECT_TRUE(on);
    on = false;
    EXPECT_FALSE(settings_.GetEnabled(on));
    EXPECT_FALSE(on);

    // Text without a number, such as "x", still counts as present: the call returns true and the
    // switch is off. Numbers beyond 32 bits are on by not being zero, and 21 zeros are still zero.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"0", false}, {"1", true}, {" 12abc", true}, {"x", false}, {"-1", true},
             {"99999999999", true}, {"-99999999999", true}, {"000000000000000000000", false}}) {
        storage_.strings[{"", "en_dp"}] = text;
        // Starting from the opposite value proves that the call wrote the result.
        on = !expected;
        EXPECT_TRUE(settings_.GetEnabled(on)) << text;
        EXPECT_EQ(on, expected) << text;
    }
    settings_.SetEnabled(false);
    EXPECT_EQ(Stored("", "en_dp"), "0");
    settings_.SetEnabled(true);
    EXPECT_EQ(Stored("", "en_dp"), "1");
}

TEST_F(DPSettingsTest, TheFileIsNamedAfterTheMonitorAndHoldsAllFourSlots)
{
    EXPECT_EQ(settings_.GetFilePath(1),
              "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\DP\\NKVL\\dp_setting_SDC416C (12345678).xml");
    EXPECT_EQ(settings_.GetFilePath(2).substr(settings_.GetDataFolder().size()),
              "\\dp_setting_Plug & Play Display (00000000).xml");

    const float third = 1.0f / 3.0f;
    // Slot first, then screen; LoadCustomGrid takes the screen first and the slot last.
    EXPECT_TRUE(settings_.SetCustomGrid(0, 1, {{0, 0, third, 1}, {third, 0.25f, 1, 1}}));
    ASSERT_TRUE(settings_.SaveFile(1));
    EXPECT_EQ(FileText(1), SavedThird);

    // Read back, each edge is what "%g" kept of it.
    DPRects loaded;
    ASSERT_TRUE(settings_.LoadCustomGrid(1, loaded, 0));
    ASSERT_EQ(loaded.size(), 2u);
    // 0.333333 lies about eleven float steps from 1/3 and this check allows four, so an edge that
    // kept full precision would fail.
    EXPECT_FLOAT_EQ(loaded[0].right, 0.333333f);
    EXPECT_EQ(loaded[1].top, 0.25f);
    // An empty slot in a readable file returns false and also clears the caller's grid, unlike a
    // missing or damaged file.
    EXPECT_FALSE(settings_.LoadCustomGrid(1, loaded, 1));
    EXPECT_TRUE(loaded.empty());

    // A screen removed is written with four empty slots.
    settings_.RemoveScreen(1);
    ASSERT_TRUE(settings_.SaveFile(1));
    EXPECT_EQ(FileText(1), "<?xml version=\"1.0\"?>\n<DPSetings>\n\t<custom />\n\t<custom1 />\n\t<custom2 />\n"
                           "\t<custom3 />\n</DPSetings>\n");
}

TEST_F(DPSettingsTest, TheDefaultFolderIsMadeLevelByLevel)
{
    // Not bound and given no folder, so the default path has to exist without any set-up call.
    DPSettings fresh;
    const std::string folder = fresh.GetDataFolder();
    EXPECT_EQ(folder, "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\DP");
    EXPECT_TRUE(std::filesystem::is_directory(Host(folder)));
}

TEST_F(DPSettingsTest, ASerialThatNamesAnotherFolderStaysInTheFolder)
{
    displays_->Amend(Second, [](DisplayInfo& r) {
        r.productId = "SDC416C";
        // Used as it stands, this serial would climb three folders up. Its backslashes become
        // underscores in the file name, while the dots stay.
        r.serial = "..\\..\\..\\x";
    });
    EXPECT_TRUE(settings_.SetCustomGrid(2, 2, {{0, 0, 1, 1}}));
    ASSERT_TRUE(settings_.SaveFile(2));
    const std::filesystem::path written = Host(settings_.GetFilePath(2));
    EXPECT_EQ(written.parent_path(), Host(settings_.GetDataFolder()));
    EXPECT_EQ(written.filename(), "dp_setting_SDC416C (.._.._.._x).xml");
    DPRects loaded;
    EXPECT_TRUE(settings_.LoadCustomGrid(2, loaded, 2));
    EXPECT_EQ(loaded, (DPRects{{0, 0, 1, 1}}));
}

TEST_F(DPSettingsTest, AFailedWriteKeepsTheOldFile)
{
    EXPECT_TRUE(settings_.SetCustomGrid(0, 1, {{0, 0, 1.0f / 3.0f, 1}, {1.0f / 3.0f, 0.25f, 1, 1}}));
    ASSERT_TRUE(settings_.SaveFile(1));
    // Makes the grid in memory differ from the file; otherwise a write that went through would
    // leave the same text and pass.
    settings_.RemoveScreen(1);
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_FALSE(settings_.SaveFile(1));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(FileText(1), SavedThird);
    // One entry means the failed write left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host(settings_.GetDataFolder())), {}), 1);
}

TEST_F(DPSettingsTest, ADamagedOrMissingFileLeavesTheCallersGridAndHurtsNoOtherSlot)
{
    const DPRects before{{0, 0, 0.5f, 1}};
    DPRects out = before;
    EXPECT_FALSE(settings_.LoadCustomGrid(1, out, 0));
    EXPECT_EQ(out, before);

    // Half the text ends before the closing root tag, so the document is not well formed.
    std::string cut(SavedThird.substr(0, SavedThird.size() / 2));
    WriteFile(1, cut);
    EXPECT_FALSE(settings_.LoadCustomGrid(1, out, 0));
    EXPECT_EQ(out, before);

    WriteFile(1, std::string(300, '<'));
    EXPECT_FALSE(settings_.LoadCustomGrid(1, out, 0));
    EXPECT_EQ(out, before);
    // Slots run from 0 to 3.
    EXPECT_FALSE(settings_.LoadCustomGrid(1, out, 4));
}

// What one slot of a file yields; each case is one file.
struct SlotCase {
    const char* name;
    const char* text;
    // 0 is the custom element, 1 to 3 are custom1 to custom3.
    std::int32_t slot;
    bool found;
    // The caller's grid after the call; empty, not unchanged, when the file parses but the slot
    // gives no cell.
    DPRects cells;
    // How many cells are refused with a logged line; an element with another name, like cell, is
    // skipped without one.
    std::size_t dropped;
};

TEST_F(DPSettingsTest, SlotsYieldOnlyTheirValidCellsClamped)
{
    // Attribute names are case-sensitive though grid is not: Left='0.5' is ignored, left counts as
    // 0, and the cell survives as 0 to 0.5. The two cells before it, 0.6 to 0.4 and the one with
    // no right, are the 2 dropped. Clamping turns -0.2 into 0 and 1.5 into 1. In the surviving nan
    // and inf cell, a nan top becomes 0 and an inf right becomes 1.
    const std::vector<SlotCase> cases{
        {"misspelt root only", "<DPSettings><custom><grid left='0' top='0' right='1' bottom='1'/></custom></DPSettings>",
         0, false, {}, 0},
        {"slot missing", "<DPSetings><custom/></DPSetings>", 1, false, {}, 0},
        {"empty slot", "<DPSetings><custom1/></DPSetings>", 1, false, {}, 0},
        {"any case of grid", "<DPSetings><custom3><GRID left='0' top='0' right='0.5' bottom='1'/>"
                             "<Grid left='0.5' top='0' right='1' bottom='1'/><cell left='0' right='1' bottom='1'/>"
                             "</custom3></DPSetings>",
         3, true, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, 0},
        {"right below left, missing right, Left", "<DPSetings><custom>"
                                                  "<grid left='0.6' top='0' right='0.4' bottom='1'/>"
                                                  "<grid left='0' top='0' bottom='1'/>"
                                                  "<grid Left='0.5' top='0' right='0.5' bottom='1'/>"
                                                  "<grid left='0.1' top='0.1' right='0.9' bottom='0.9'/>"
                                                  "</custom></DPSetings>",
         0, true, {{0, 0, 0.5f, 1}, {0.1f, 0.1f, 0.9f, 0.9f}}, 2},
        {"clamped", "<DPSetings><custom2><grid left='-0.2' top='-5' right='1.5' bottom='1e9'/></custom2></DPSetings>",
         2, true, {{0, 0, 1, 1}}, 0},
        {"leading number, nan, inf", "<DPSetings><custom><grid left='0.25px' top='nan' right='inf' bottom='x'/>"
                                     "<grid left='0' top='nan' right='inf' bottom='1'/></custom></DPSetings>",
         0, true, {{0, 0, 1, 1}}, 1},
        {"first of a repeated slot", "<DPSetings><custom1><grid left='0' top='0' right='1' bottom='1'/></custom1>"
                                     "<custom1><grid left='0' top='0' right='0.5' bottom='1'/></custom1></DPSetings>",
         1, true, {{0, 0, 1, 1}}, 0},
    };
    // Raised so that refused cells reach the capture; the fixture's destructor sets it back to 0.
    SetDebugLogLevel(DebugLogLevel);
    for (const SlotCase& c : cases) {
        // A new capture for each case, so counts do not add up across cases.
        Platform::DebugCapture capture;
        // Starts non-empty, so cells left over from the caller would show in the comparison.
        DPRects out{{0.1f, 0.1f, 0.2f, 0.2f}};
        WriteFile(1, c.text);
        EXPECT_EQ(settings_.LoadCustomGrid(1, out, c.slot), c.found) << c.name;
        EXPECT_EQ(out, c.cells) << c.name;
        const auto lines = capture.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Invalid Rect in DPSettings."),
                  static_cast<std::ptrdiff_t>(c.dropped))
            << c.name;
    }
}

} // namespace
} // namespace Lumira
