/*
 * Checks how ColorControlPlugin3D turns mode names into table calls, announcements and stored
 * settings. The fixture registers the displays plug-in, a recording double of the graphics-card
 * plug-in and the plug-in under test with one product, on the GDI road. A test requests modes,
 * then compares the calls the double recorded with those expected, and the events ModeEvents
 * collected. Tests that need profile files write them before they first ask for the plug-in.
 */
#include "Vistrel/color/plugins/ColorControlPlugin3D.h"
#include "Vistrel/color/plugins/ColorModeEventArgs.h"
#include "Vistrel/color/plugins/tests/ColourTestSupport.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/plugins/testing/ColorGraphicsDouble.h"

#include <mutex>

namespace Lumira::ColourTesting {
namespace {

// Records the modes the plug-in announces.
class ModeEvents : public IDataEvent {
public:
    // Events of another type or from another source are ignored. A mode event is kept as its name
    // and mode joined by a colon, such as "mode_changed:off".
    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override
    {
        if (const auto* mode = dynamic_cast<const ColorModeEventArgs*>(args); mode && source == PluginIds::ColorModes) {
            std::lock_guard lock(mutex_);
            modes_.push_back(mode->name + ":" + mode->mode);
        }
    }
    // Returns a copy, so a test can compare the list after the lock is released.
    std::vector<std::string> Modes()
    {
        std::lock_guard lock(mutex_);
        return modes_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> modes_;
};

class ColorModesTest : public ColourTest {
protected:
    void SetUp() override
    {
        ColourTest::SetUp();
        Use(Road::Gdi);
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::GraphicsColour, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::ColorGraphicsDouble(owner);
                          }));
        product_.Register(PluginIds::ColorModes, Testing::MakePluginFactory([](IProduct* owner) {
                              return new ColorControlPlugin3D(owner);
                          }));
        // The result is dropped; the call is there so that the product supplies the double before
        // the test body runs.
        Graphics();
        listener_.ListenTyped(&product_, PluginIds::ColorModes, static_cast<IDataEvent*>(&events_));
    }
    void TearDown() override
    {
        // The listener is taken off first, while the product it was registered with has not yet
        // been torn down.
        listener_.UnlistenAll();
        ColourTest::TearDown();
    }

    Testing::ColorGraphicsDouble& Graphics()
    {
        return *dynamic_cast<Testing::ColorGraphicsDouble*>(product_.GetPlugin(PluginIds::GraphicsColour));
    }
    // Made and started by the product.
    ColorControlPlugin3D& Modes() { return *dynamic_cast<ColorControlPlugin3D*>(product_.GetPlugin(PluginIds::ColorModes)); }
    // The changes sent to the graphics-card plug-in, without its queries.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        for (const auto& name : Graphics().Operations()) {
            if (name != "Is3DLutSupported") {
                sent.push_back(name);
            }
        }
        return sent;
    }

    ModeEvents events_;
    EventListener listener_;
};

// The request names display 0, but the double must receive the panel's own id, so the plug-in has
// to resolve the current display before it calls.
TEST_F(ColorModesTest, OffResetsTheRampsEvenWithoutAProfile)
{
    auto& modes = Modes();
    ASSERT_TRUE(modes.IsAvailable());
    modes.SetColorMode(0, "off");
    ASSERT_EQ(Sent(), std::vector<std::string>{"Reset1DLut"});
    EXPECT_EQ(Graphics().Calls().back().display, PanelId());
    EXPECT_EQ(events_.Modes(), std::vector<std::string>{"mode_changed:off"});
}

// Three requests give three events in request order but only one call: the movie mode and the 3D
// reset are announced although nothing goes to the graphics-card plug-in.
TEST_F(ColorModesTest, EveryRequestIsAnnouncedWithItsNameAlsoWhenNothingIsSent)
{
    auto& modes = Modes();
    modes.SetColorMode(0, "Movie(DCI-P3)"); // no profile: nothing sent
    EXPECT_TRUE(modes.Reset3DLut(0));
    modes.SetColorMode(0, "off");
    EXPECT_EQ(events_.Modes(), (std::vector<std::string>{"mode_changed:Movie(DCI-P3)", "mode_changed:reset3DLut",
                                                         "mode_changed:off"}));
    EXPECT_EQ(Sent(), std::vector<std::string>{"Reset1DLut"});
}

TEST_F(ColorModesTest, OnAThreeDimensionalDisplayTheNativeModesSendRampsAndOthersTheirTable)
{
    // Red is inverted so that the table differs from an identity table, which would then fail the
    // byte comparison at the end.
    ASSERT_TRUE(WriteProfile([](double r, double g, double b) { return std::array<double, 3>{1 - r, g, b}; }));
    Graphics().threeD = true;
    auto& modes = Modes();
    // The expected bytes are read from the same files through a profile of the test's own,
    // independently of the plug-in's calls.
    ColorProfile3D profile(u"SDC416C");
    ColorModeData movie;
    ASSERT_TRUE(profile.FindMode(u"Movie(DCI-P3)", movie));
    const std::vector<std::uint8_t> movieTable(movie.table, movie.table + LutForms::kPackedBytes);

    // The expected lists also fix the order: modes with a 3D table reset the ramps before sending
    // it. In lower case, "default" is not a native name and takes that path too.
    const struct {
        const char* mode;
        std::vector<std::string> sent;
    } cases[] = {{"Default", {"Set1DLut"}},
                 {"Native", {"Set1DLut"}},
                 {"reset3DLut", {}},
                 {"Movie(DCI-P3)", {"Reset1DLut", "Set3DLut"}},
                 {"default", {"Reset1DLut", "Set3DLut"}}}; // names are compared exactly
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The double's record grows across the cases, so each case looks only at the calls added
        // after this count.
        const std::size_t before = Graphics().Calls().size();
        modes.SetColorMode(0, c.mode);
        std::vector<std::string> sent;
        const auto calls = Graphics().Calls();
        for (std::size_t i = before; i < calls.size(); ++i) {
            if (calls[i].operation != "Is3DLutSupported") {
                sent.push_back(calls[i].operation);
                if (calls[i].operation == "Set1DLut") {
                    EXPECT_EQ(calls[i].bytes.size(), LutForms::kRampBytes);
                }
            }
        }
        EXPECT_EQ(sent, c.sent);
    }
    const auto calls = Graphics().Calls();
    // The first Set3DLut belongs to the movie case, because the cases before it send none.
    const auto set3d = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == "Set3DLut"; });
    ASSERT_NE(set3d, calls.end());
    EXPECT_EQ(set3d->bytes, movieTable);
    // The 3D choice asks about the current display (0), not the one changed.
    for (const auto& call : calls) {
        if (call.operation == "Is3DLutSupported") {
            EXPECT_EQ(call.display, 0u);
        }
    }
}

TEST_F(ColorModesTest, WithoutThreeDimensionalTablesEveryModeSendsItsRamps)
{
    ASSERT_TRUE(WriteProfile(Identity));
    auto& modes = Modes();
    // The first lookup of a name the profile lacks sends the record as made: identity ramps.
    modes.SetColorMode(0, "Unlisted");
    modes.SetColorMode(0, "Movie(DCI-P3)");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Set1DLut", "Set1DLut"}));
    // The support query has to come before the tables, since its answer decides between ramps and
    // a 3D table.
    EXPECT_EQ(Graphics().Calls().front().operation, "Is3DLutSupported");
    std::vector<std::uint8_t> first;
    for (const auto& call : Graphics().Calls()) {
        if (call.operation == "Set1DLut") {
            // Stops at the first Set1DLut, which belongs to "Unlisted"; the second one carries the
            // movie mode's ramps.
            first = call.bytes;
            break;
        }
    }
    EXPECT_EQ(first, LutForms::IdentityRamps());
}

TEST_F(ColorModesTest, TheModeIsStoredUnderTheDisplaysUidAndReadBack)
{
    auto& modes = Modes();
    std::string mode;
    modes.LoadColorMode(0, mode);
    // With nothing stored yet, the load gives the text "0" rather than an empty string or a mode
    // name.
    EXPECT_EQ(mode, "0");
    modes.SetColorMode(0, "Web(sRGB)");
    const auto key = std::pair<std::string, std::string>{kPanelUid, "color_mode"};
    ASSERT_TRUE(product_.strings.contains(key));
    EXPECT_EQ(product_.strings.at(key), "Web(sRGB)");
    // The mode was set through display 0 and is read through the panel's id; both must lead to the
    // same uid and so the same stored value.
    modes.LoadColorMode(PanelId(), mode);
    EXPECT_EQ(mode, "Web(sRGB)");
    // A display the plug-in does not know stores nothing.
    modes.ApplyColorMode(0x7777, "Default");
    // The count is still one, the "Web(sRGB)" entry, so the unknown id added no key of its own.
    EXPECT_EQ(product_.strings.size(), 1u);
}

TEST_F(ColorModesTest, RequestsBeforeTheDependenciesAreReadyAreDropped)
{
    // Constructed directly instead of through the product, so it stays unstarted until the test
    // calls SetReady.
    ColorControlPlugin3D modes(&product_);
    modes.SetColorMode(0, "off");
    // A dropped reset still answers true, so the result does not tell a caller whether anything
    // was done.
    EXPECT_TRUE(modes.Reset3DLut(0));
    EXPECT_FALSE(modes.IsAvailable());
    EXPECT_FALSE(modes.Is3DLutSupported());
    EXPECT_TRUE(events_.Modes().empty());
    modes.SetReady();
    EXPECT_TRUE(modes.IsAvailable());
    // The flag is set after SetReady and must still be seen, so support may not be fixed at start.
    Graphics().threeD = true;
    EXPECT_TRUE(modes.Is3DLutSupported());
    std::string name;
    EXPECT_TRUE(modes.GetName(name));
    EXPECT_EQ(name, "ColorControlPlugin");
}

TEST_F(ColorModesTest, AConfigurationChangeRebuildsTheProfiles)
{
    auto& modes = Modes();
    const DataEventArgs changed("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &changed);
    // The state is read with no wait, so the plug-in must be Ready again by the time RaiseData
    // returns.
    EXPECT_EQ(modes.GetState(), IPlugin::Ready);
    // A request after the change shows that the display can still be found and reached, which the
    // state alone would not prove.
    modes.SetColorMode(0, "off");
    EXPECT_EQ(Sent(), std::vector<std::string>{"Reset1DLut"});
}

} // namespace
} // namespace Lumira::ColourTesting
