// A display's gamma files: what a change writes, what the next run reads back,
// and what damaged or foreign files leave.
#include "Vistrel/color/plugins/tests/GammaTestSupport.h"
#include "Vistrel/core/features/VcpCodes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lumira::GammaTesting {
namespace {

constexpr const char* PanelUid = "SDC416C (12345678)";
constexpr const char* Display1 = "\\\\.\\DISPLAY1";

class GdiGammaFileTest : public GammaTest {
protected:
    std::filesystem::path SettingsFile() const { return FileOf(PanelUid, GdiSettingsFileName); }
    std::filesystem::path RampFile() const { return FileOf(PanelUid, GammaRampFileName); }
    // Tests call this before the plug-in has run, when the data folder may not exist yet, so the
    // folder is made first.
    void Leave(const std::filesystem::path& file, const std::string& bytes)
    {
        ASSERT_TRUE(Platform::CreateDirectoryChain(file.parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(file, bytes));
    }
    // A flat ramp holds one value throughout, so a ramp that came from the file is easy to tell
    // from the identity ramp.
    static std::string RampBytes(std::uint16_t fill)
    {
        GammaRampBlock block;
        block.red.fill(fill);
        block.green.fill(fill);
        block.blue.fill(fill);
        return EncodeGammaRampFile(block);
    }
};

TEST_F(GdiGammaFileTest, AChangeWritesTheRecordAndTheUserGainsUnderTheDisplaysName)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::RedGain, 40));
    const auto bytes = Platform::ReadWholeFile(SettingsFile());
    ASSERT_TRUE(bytes);
    // 64 bytes of record, then the three user gains as doubles: 64 + 3 x 8 = 88.
    ASSERT_EQ(bytes->size(), 88u);
    GdiSettings settings;
    GdiUserGains gains;
    const auto parts = DecodeGdiSettingsFile(*bytes, settings, gains);
    EXPECT_TRUE(parts.record);
    EXPECT_TRUE(parts.gains);
    // A gain of 40 is stored as the fraction 0.4. Under the user preset, 11, it lands both in the
    // record and in the user gains, while the untouched green stays at 1.0.
    EXPECT_EQ(settings.red, 0.4);
    EXPECT_EQ(settings.preset, 11);
    EXPECT_EQ(gains.red, 0.4);
    EXPECT_EQ(gains.green, 1.0);
    // No base ramp is kept unless the record says so.
    EXPECT_FALSE(std::filesystem::exists(RampFile()));
}

TEST_F(GdiGammaFileTest, UserPresetGainsSurviveARestart)
{
    UseMachine();
    GDI_Plugin& first = StartGamma();
    ASSERT_TRUE(first.SetVcp(First, VcpCode::GreenGain, 40));
    ASSERT_TRUE(first.SetVcp(First, VcpCode::Contrast, 70));

    // Restart deletes the first plug-in, so the reference named first is dead from here on and the
    // values can come back from the files alone.
    GDI_Plugin& second = Restart();
    EXPECT_EQ(Read(second, First, VcpCode::GreenGain), 40);
    EXPECT_EQ(Read(second, First, VcpCode::RedGain), 100);
    EXPECT_EQ(Read(second, First, VcpCode::Contrast), 70);
    EXPECT_EQ(Read(second, First, VcpCode::ColorPreset), 11);
}

TEST_F(GdiGammaFileTest, ARecordWithoutUserGainsLoadsWithNeutralGains)
{
    // As older files hold it: 64 bytes, user preset, a red gain of its own.
    GdiSettings old;
    // The red gain of 0.3 must not show: under the user preset the user gains count, and with that
    // part cut off they stay at 1.0, which reads as 100. The brightness of 0.8 proves that the
    // record itself was taken.
    old.brightness = 0.8;
    old.red = 0.3;
    Leave(SettingsFile(), EncodeGdiSettingsFile(old, GdiUserGains{}).substr(0, 64));
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 80);
    EXPECT_EQ(Read(gdi, First, VcpCode::RedGain), 100);
}

TEST_F(GdiGammaFileTest, DamagedSettingsLeaveTheDefaults)
{
    GdiSettings good;
    // Both values differ from the defaults, so a file accepted in part would read as brightness 20
    // or preset 5 instead of 50 and 11.
    good.brightness = 0.2;
    good.preset = 5;
    const std::string record = EncodeGdiSettingsFile(good, GdiUserGains{});
    // Overwrites one double in a copy of the valid record. Brightness starts at byte 8 and the
    // blue gain at byte 40; the other bytes stay good, so the bad number alone must cause the
    // refusal.
    auto withDouble = [&](std::size_t offset, double value) {
        std::string bytes = record;
        const auto bits = std::bit_cast<std::uint64_t>(value);
        std::memcpy(bytes.data() + offset, &bits, 8);
        return bytes;
    };
    // The record opens with its own size, 64, so 65 in the first byte contradicts the layout
    // although the data behind it is intact. The next case is one byte short of those 64.
    std::string wrongSize = record;
    wrongSize[0] = 65;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"NaN brightness", withDouble(8, std::numeric_limits<double>::quiet_NaN())},
        {"infinite blue gain", withDouble(40, std::numeric_limits<double>::infinity())},
        {"size field 65", wrongSize},
        {"cut short", record.substr(0, 63)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Leave(SettingsFile(), c.bytes);
        UseMachine();
        GDI_Plugin& gdi = StartGamma();
        EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 50);
        EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), 11);
        // The folder must be emptied between cases, or files from one case would still be there
        // for the next.
        StartOver();
    }
}

TEST_F(GdiGammaFileTest, HugeValuesFromAFileReadBackWithinRange)
{
    GdiSettings huge;
    huge.brightness = 1e300;
    huge.contrast = -1e300;
    // Under the user preset the ramp is built from the user's gains.
    Leave(SettingsFile(), EncodeGdiSettingsFile(huge, GdiUserGains{1e300, -1e300, 1.0}));
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    // Reading back multiplies the fraction by 100, and 1e300 is finite, so it passes the load. The
    // result must stop at the limits of a 32-bit integer, since converting a double beyond them is
    // undefined in C++.
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Read(gdi, First, VcpCode::RedGain), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Read(gdi, First, VcpCode::GreenGain), std::numeric_limits<std::int32_t>::min());
}

TEST_F(GdiGammaFileTest, ASavedBaseRampIsLoadedOnlyWhenWhole)
{
    GdiSettings saved;
    // Without this mark in the record the ramp file would not be used, and the whole ramp would
    // fail to show as well.
    saved.rampTableSaved = 1;
    const std::string whole = RampBytes(0x2000);
    std::string otherSize = whole;
    // The ramp file starts with its size, 1540 or 0x0604, low byte first. Changing 0x04 to 0x03
    // makes it 0x0603, which is 1539, while the file's real length stays right.
    otherSize[0] = 0x03;
    const struct {
        const char* name;
        std::string ramp;
        bool loaded;
    } cases[] = {
        {"whole", whole, true},
        {"longer", whole + "tail", true},
        {"cut short", whole.substr(0, 1539), false},
        {"size field 1539", otherSize, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Leave(SettingsFile(), EncodeGdiSettingsFile(saved, GdiUserGains{}));
        Leave(RampFile(), c.ramp);
        UseMachine();
        StartGamma();
        if (c.loaded) {
            // The identity ramp would have 200 x 257 = 51400 here, so 0x2000 shows that the saved
            // base is in use, unchanged by the neutral settings.
            EXPECT_EQ(Ramp(Display1)[0][200], 0x2000);
        } else {
            EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());
        }
        StartOver();
    }
}

TEST_F(GdiGammaFileTest, ResetKeepsTheBaseRampInItsFileAndWritesItTwice)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    std::vector<std::uint16_t> tables(768, 0x3000);
    // Three channels of 256 two-byte entries make 768 entries, or 1536 bytes. The table is set
    // here and reaches the display with the reset's apply.
    ASSERT_TRUE(gdi.SetRampTable(First, tables.data(), 1536));
    gdi.Reset(First);
    // The second reset must find the base ramp still held: had the first one dropped it, the file
    // or the display would no longer show 0x3000.
    gdi.Reset(First);
    const auto bytes = Platform::ReadWholeFile(RampFile());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, RampBytes(0x3000));
    EXPECT_EQ(Ramp(Display1)[1][3], 0x3000);
}

TEST_F(GdiGammaFileTest, ASerialWithPathTextStaysOneNameInTheDataFolder)
{
    UseMachine();
    // The serial has to change before the plug-in starts, because the name of the display's files
    // is built from it.
    displays_->Amend(First, [](DisplayInfo& record) { record.serial = "..\\..\\x"; });
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Contrast, 20));
    const auto folder = *Platform::MapWindowsPath(DataFolder);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Backslashes become underscores and the dots stay. With no separator left, the text cannot
    // climb out of the folder, and exactly one file appears in it.
    EXPECT_EQ(names, std::vector<std::string>{"SDC416C (.._.._x)gdi.settings"});
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "x)gdi.settings"));
}

TEST_F(GdiGammaFileTest, AFailedWriteLeavesThePreviousFile)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Contrast, 20));
    const auto before = Platform::ReadWholeFile(SettingsFile());
    Platform::SetAtomicWriteFaultForTest(true);
    // The change itself still counts as made, so the call answers true although nothing reached
    // the disk. The file keeps the bytes saved with contrast 20.
    EXPECT_TRUE(gdi.SetVcp(First, VcpCode::Contrast, 80));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(SettingsFile()), before);
}

TEST(GdiGammaFilesTest, TheUserGainsAreTakenAfterARecordOfAnotherSize)
{
    GdiSettings written;
    written.brightness = 0.25;
    std::string bytes = EncodeGdiSettingsFile(written, GdiUserGains{0.1, 0.2, 0.3});
    // A size field of 0 makes the record unusable, but the gains are found behind its 64 bytes all
    // the same. The settings therefore keep the default brightness of 0.5, not 0.25, while blue
    // comes back as 0.3.
    bytes[0] = 0;
    GdiSettings settings;
    GdiUserGains gains;
    const auto parts = DecodeGdiSettingsFile(bytes, settings, gains);
    EXPECT_FALSE(parts.record);
    EXPECT_TRUE(parts.gains);
    EXPECT_EQ(settings.brightness, 0.5);
    EXPECT_EQ(gains.blue, 0.3);
}

TEST(GdiGammaFilesTest, EveryFieldGoesOutAndComesBack)
{
    GdiSettings written;
    // The values differ from field to field, so two fields swapped on the way out or in would
    // show. The negative preset also proves that its sign survives.
    written.brightness = 0.125;
    written.contrast = 0.75;
    written.red = 0.5;
    written.green = 0.625;
    written.blue = 0.875;
    written.preset = -3;
    written.displayMode = 16;
    written.rampTableSaved = 7;
    const std::string bytes = EncodeGdiSettingsFile(written, GdiUserGains{0.1, 0.2, 0.3});
    GdiSettings settings;
    GdiUserGains gains;
    ASSERT_TRUE(DecodeGdiSettingsFile(bytes, settings, gains).record);
    // The explicit length of 8 is needed because the text holds zero bytes, at which a plain
    // literal would end. 0x40 is the size, 64, and the first double follows at byte 8.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x40\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(settings.brightness, 0.125);
    EXPECT_EQ(settings.contrast, 0.75);
    EXPECT_EQ(settings.red, 0.5);
    EXPECT_EQ(settings.green, 0.625);
    EXPECT_EQ(settings.blue, 0.875);
    EXPECT_EQ(settings.preset, -3);
    EXPECT_EQ(settings.displayMode, 16);
    EXPECT_EQ(settings.rampTableSaved, 7);
    EXPECT_EQ(gains.green, 0.2);

    // The three channels use separate ranges, 0 to 255, 1000 to 1255 and 0xFF00 to 0xFFFF, so
    // mixed-up channels or swapped bytes cannot pass.
    GammaRampBlock block;
    for (int i = 0; i < 256; ++i) {
        block.red[i] = static_cast<std::uint16_t>(i);
        block.green[i] = static_cast<std::uint16_t>(1000 + i);
        block.blue[i] = static_cast<std::uint16_t>(0xFF00 + i);
    }
    const std::string ramp = EncodeGammaRampFile(block);
    ASSERT_EQ(ramp.size(), 1540u);
    GammaRampBlock read;
    ASSERT_TRUE(DecodeGammaRampFile(ramp, read));
    EXPECT_EQ(read.red, block.red);
    EXPECT_EQ(read.green, block.green);
    EXPECT_EQ(read.blue, block.blue);
}

} // namespace
} // namespace Lumira::GammaTesting
