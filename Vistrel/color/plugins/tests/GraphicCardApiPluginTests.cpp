/*
 * Drives the graphics plug-in from its public calls down to simulated display drivers and checks
 * what reached the output. A test first picks a driver road with Use, then starts the plug-in,
 * because the wrapper a display gets depends on that road. Tables sent through the plug-in are
 * read back as the last gamma ramp, the IGCL set log, the CUI table or the colour the output would
 * show. The fixture's product counts jobs and can run them at once or post them to a worker, which
 * decides how queries are answered.
 */
#include "Vistrel/color/plugins/tests/ColourTestSupport.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Platform/vendor/igcl/IgclShownColour.h"

#include <cstring>

namespace Lumira::ColourTesting {
namespace {

using Platform::Igcl::IgclSetLog;
using Platform::Igcl::kBlockTypeMatrix;
using Platform::Igcl::kBlockTypeOneDLut;
using Platform::Igcl::kBlockTypeThreeDLut;

// The bytes step by 7 modulo 256, so neighbours differ and the sequence repeats only after 256
// bytes: index 36 gives 255 and index 37 wraps to 6. A shifted or cut table therefore compares
// unequal.
std::vector<std::uint8_t> Pattern(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// Copies a full ramp without checking the length, so the vector must hold at least kRampBytes.
Platform::GammaRamp RampOf(const std::vector<std::uint8_t>& bytes)
{
    Platform::GammaRamp ramp{};
    std::memcpy(ramp.data(), bytes.data(), LutForms::kRampBytes);
    return ramp;
}

// Keeps the log's order, so a comparison checks the sequence of driver calls as well as their
// kinds.
std::vector<std::uint32_t> SetTypes()
{
    std::vector<std::uint32_t> types;
    for (const auto& set : IgclSetLog()) {
        types.push_back(set.blockType);
    }
    return types;
}

using GraphicsTest = ColourTest;

TEST_F(GraphicsTest, AOneDimensionalTableIsCutOrFilledToItsRampsAndAGdiDisplayShowsThemAsItsGammaRamp)
{
    Use(Road::Gdi);
    auto& graphics = StartGraphics();
    ASSERT_EQ(graphics.GetState(), IPlugin::Ready);
    ASSERT_EQ(graphics.GetVendorKind(0), IColorGraphicAPI::KindGdi);
    const struct {
        const char* name;
        // With 1536 ramp bytes, the 1000-byte table leaves 536 zero bytes at the end, and the
        // 2000-byte one loses its last 464.
        std::size_t length;
    } cases[] = {{"short: the rest is 0", 1000}, {"long: only the ramps", 2000}, {"exact", 1536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = Pattern(c.length);
        std::vector<std::uint8_t> expected(LutForms::kRampBytes, 0);
        std::memcpy(expected.data(), table.data(), std::min(c.length, expected.size()));
        ASSERT_TRUE(graphics.Set1DLut(PanelId(), table.data(), table.size()));
        EXPECT_EQ(Platform::LastGammaRamp(kPanelOutput), RampOf(expected));
    }
}

TEST_F(GraphicsTest, NothingIsQueuedWhileNotReadyOrForADisplayWithoutWrapper)
{
    Use(Road::Gdi);
    auto& graphics = StartGraphics(false);
    const auto table = LutForms::IdentityRamps();
    // A false answer could also come from a job that ran and failed; the unchanged job count shows
    // that none was run.
    const int before = product_.jobsRun;
    EXPECT_FALSE(graphics.Set1DLut(0, table.data(), table.size()));
    EXPECT_FALSE(graphics.Reset1DLut(0));
    EXPECT_FALSE(graphics.SetSaturation(0, 0.0));
    EXPECT_FALSE(graphics.IsSaturationSupported(0));
    EXPECT_EQ(graphics.GetVendorKind(0), 0u);
    EXPECT_EQ(product_.jobsRun, before);

    graphics.SetReady();
    // The count is taken again because becoming ready may itself run jobs.
    const int ready = product_.jobsRun;
    EXPECT_FALSE(graphics.IsDisplaySupported(0x7777));
    EXPECT_FALSE(graphics.Set1DLut(0x7777, table.data(), table.size()));
    EXPECT_FALSE(graphics.Set3DLut(0x7777, table.data(), table.size()));
    EXPECT_EQ(product_.jobsRun, ready);
    EXPECT_EQ(Platform::GammaRampSetCount(kPanelOutput), 0u);
    EXPECT_TRUE(graphics.IsDisplaySupported(0));
}

TEST_F(GraphicsTest, AnIgclOutputShowsAProfilesIdentityTableAsIdentity)
{
    Use(Road::Igcl);
    // The profile must be written before ColorProfile3D is opened on it and the mode is looked up.
    ASSERT_TRUE(WriteProfile(Identity));
    ColorProfile3D profile(u"SDC416C");
    ColorModeData mode;
    ASSERT_TRUE(profile.FindMode(u"Movie(DCI-P3)", mode));
    // Guards the call below, which passes kPackedBytes as the length of mode.table.
    ASSERT_EQ(mode.tableSize, static_cast<int>(LutForms::kPackedBytes));
    auto& graphics = StartGraphics();
    ASSERT_EQ(graphics.GetVendorKind(0), IColorGraphicAPI::KindIgcl10);
    ASSERT_TRUE(graphics.Set3DLut(PanelId(), mode.table, LutForms::kPackedBytes));
    ASSERT_EQ(SetTypes(), std::vector<std::uint32_t>{kBlockTypeThreeDLut});
    EXPECT_EQ(IgclSetLog().back().values.size(), LutForms::kEntries * 3);

    const auto shown = Platform::Igcl::IgclShownColour::Of(kPanelOutput);
    ASSERT_TRUE(shown);
    for (const auto& colour : std::vector<Platform::Igcl::Colour>{
             {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0.25, 0.5, 0.75}, {0.9, 0.1, 0.33}, {0.03, 0.97, 0.5}}) {
        const auto out = shown->Show(colour);
        for (int c = 0; c < 3; ++c) {
            // One 8-bit step is allowed because the profile keeps 8 bits per channel. For example,
            // 0.25 becomes 1020 in 12 bits and 63 after the division by 16, which shows as about
            // 0.2471, within 0.0039 of the input.
            EXPECT_NEAR(out[c], colour[c], 1.0 / 255) << c << " of " << colour[0] << "," << colour[1] << "," << colour[2];
        }
    }
}

TEST_F(GraphicsTest, AnIgclDisplayTakesTheDoubleFormAsItIsAndNoOtherSize)
{
    Use(Road::Igcl);
    auto& graphics = StartGraphics();
    const auto doubles = LutForms::IdentityDouble3DLut();
    std::vector<double> expected(LutForms::kEntries * 3);
    // Reads the byte table as doubles by copying, which avoids alignment and aliasing trouble.
    std::memcpy(expected.data(), doubles.data(), doubles.size());
    ASSERT_TRUE(graphics.Set3DLut(0, doubles.data(), doubles.size()));
    ASSERT_EQ(IgclSetLog().size(), 1u);
    EXPECT_EQ(IgclSetLog().back().values, expected);
    // Covers empty, far too short, one byte below the packed size and one double below the double
    // size. The log size checked afterwards shows that no refused table reached the driver.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1000}, LutForms::kPackedBytes - 1, LutForms::kDoubleBytes - 8}) {
        EXPECT_FALSE(graphics.Set3DLut(0, doubles.data(), length)) << length;
    }
    EXPECT_EQ(IgclSetLog().size(), 1u);
}

TEST_F(GraphicsTest, AnOlderIntelDisplayTakesThePackedTableAsItIs)
{
    Use(Road::Cui);
    auto& graphics = StartGraphics();
    ASSERT_EQ(graphics.GetVendorKind(0), IColorGraphicAPI::KindIntel);
    const auto table = Pattern(LutForms::kPackedBytes);
    ASSERT_TRUE(graphics.Set3DLut(0, table.data(), table.size()));
    EXPECT_EQ(Platform::Cui::CuiLutTable(Platform::Cui::Kind::SoftwareLut), table);
    // The buffer is one byte shorter than the length claims, so the refusal has to come from the
    // size alone.
    EXPECT_FALSE(graphics.Set3DLut(0, table.data(), LutForms::kPackedBytes + 1));
}

TEST_F(GraphicsTest, TheVendorKindComesFromTheDriverInterfacesName)
{
    // Each recognised name maps to its own single bit, and an unknown or empty name to 0. The
    // INTELIGCL names also begin with INTEL, so a plain prefix match on INTEL must not claim them
    // first.
    const struct {
        const char* name;
        std::uint32_t kind;
    } cases[] = {{"INTELIGCL10 API", 64}, {"INTELIGCL06 DDC API", 32}, {"ATI3 NODDC API", 2}, {"NV3 DDC API", 4},
                 {"INTEL API", 1},        {"GDI API", 16},            {"DOVA service", 8},   {"Vista API", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GraphicCardApiPlugin::KindOfDriverName(c.name), c.kind) << c.name;
    }
}

TEST_F(GraphicsTest, EachFamilyGetsItsWrapperAndTheDisplayServicesDisplaysNone)
{
    for (const DWORD kind : {kKindNvidia, kKindAmd, kKindIntelIgcl06, kKindIntelIgcl10, kKindGdi, kKindIntelCui}) {
        const auto wrapper = GraphicCardApiPlugin::MakeGLDisplay(std::make_shared<DisplayTesting::FakeDisplay>(kind, 0x10001));
        ASSERT_TRUE(wrapper) << kind;
        EXPECT_EQ(wrapper->GetVendorKind(), kind);
    }
    const auto igcl = GraphicCardApiPlugin::MakeGLDisplay(std::make_shared<DisplayTesting::FakeDisplay>(kKindIntelIgcl10, 1));
    // The kind alone would not prove which class was built, so the concrete type is checked too.
    EXPECT_NE(dynamic_cast<IntelControl10Display*>(igcl.get()), nullptr);
    // Their one-dimensional tables go through Windows.
    EXPECT_FALSE(GraphicCardApiPlugin::MakeGLDisplay(std::make_shared<DisplayTesting::FakeDisplay>(kKindService, 0x10001)));
    EXPECT_FALSE(GraphicCardApiPlugin::MakeGLDisplay(nullptr));
}

TEST_F(GraphicsTest, TheVariantsResetOfAnIntelDisplayAlsoResetsItsThreeDimensionalTableAndSaturation)
{
    Use(Road::Igcl);
    auto& graphics = StartGraphics();
    ASSERT_TRUE(graphics.Reset1DLut(0));
    // The order matters to this comparison: the three-dimensional table first, then the ramps,
    // then the matrix that carries saturation.
    EXPECT_EQ(SetTypes(), (std::vector<std::uint32_t>{kBlockTypeThreeDLut, kBlockTypeOneDLut, kBlockTypeMatrix}));
    const auto shown = Platform::Igcl::IgclShownColour::Of(kPanelOutput);
    ASSERT_TRUE(shown);
    // Three unequal channel values reveal a swapped or scaled channel as well as a leftover curve.
    const auto out = shown->Show({0.2, 0.6, 0.8});
    EXPECT_NEAR(out[0], 0.2, 1e-3);
    EXPECT_NEAR(out[1], 0.6, 1e-3);
    EXPECT_NEAR(out[2], 0.8, 1e-3);
}

TEST_F(GraphicsTest, TheVariantsResetOfAnNvidiaDisplayOnlyWritesIdentityRamps)
{
    Use(Road::Nvidia);
    auto& graphics = StartGraphics();
    ASSERT_EQ(graphics.GetVendorKind(0), IColorGraphicAPI::KindNvidia);
    const auto table = Pattern(LutForms::kRampBytes);
    // Sets a ramp that is not identity first, so that the reset has something to undo.
    ASSERT_TRUE(graphics.Set1DLut(0, table.data(), table.size()));
    ASSERT_TRUE(graphics.Reset1DLut(0));
    EXPECT_EQ(Platform::LastGammaRamp(kPanelOutput), Platform::IdentityGammaRamp());
    EXPECT_TRUE(IgclSetLog().empty());
    EXPECT_FALSE(graphics.Is3DLutSupported(0));
    EXPECT_FALSE(graphics.Reset3DLut(0));
}

TEST_F(GraphicsTest, SaturationQueriesWaitForTheWorkersAnswer)
{
    Use(Road::Igcl);
    auto& graphics = StartGraphics();
    // From here on jobs go to the plug-in's worker, and the caller waits for the answer.
    product_.postToThreads = true;
    EXPECT_TRUE(graphics.IsSaturationSupported(0));
    EXPECT_TRUE(graphics.IsPartialSaturationSupported(0));
    // An id without a display still answers false rather than leaving the caller waiting.
    EXPECT_FALSE(graphics.IsSaturationSupported(0x7777));
}

TEST_F(GraphicsTest, AQueryWithoutAWorkTokenAnswersFalseAndIsTraced)
{
    Use(Road::Igcl);
    auto& graphics = StartGraphics();
    // The test product runs jobs at once and hands out no token.
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "1");
    // The switch is applied after the variable is set and before the queries, so that their trace
    // lines are written.
    ApplyLogSwitch();
    Platform::DebugCapture capture;
    // This false is not the display's answer: on the same road, with a worker, the query above
    // returns true.
    EXPECT_FALSE(graphics.IsSaturationSupported(0));
    EXPECT_FALSE(graphics.IsPartialSaturationSupported(0));
    const auto lines = capture.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("the query was not queued") != std::string::npos; }));
}

TEST_F(GraphicsTest, AConfigurationChangeReEnumeratesAndKeepsHeldWrappersWorking)
{
    Use(Road::Igcl);
    auto& graphics = StartGraphics();
    ASSERT_TRUE(graphics.IsDisplaySupported(0));
    const DataEventArgs changed("ConfigChanged");
    // Raised as if by the displays plug-in; the same id must then still resolve to an IGCL wrapper
    // with the plug-in ready.
    product_.RaiseData(PluginIds::Displays, &changed);
    EXPECT_EQ(graphics.GetState(), IPlugin::Ready);
    EXPECT_TRUE(graphics.Is3DLutSupported(0));
    EXPECT_EQ(graphics.GetVendorKind(0), IColorGraphicAPI::KindIgcl10);
}

} // namespace
} // namespace Lumira::ColourTesting
