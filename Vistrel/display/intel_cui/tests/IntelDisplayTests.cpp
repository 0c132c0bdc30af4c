/*
 * Checks CIntelDisplay from its own calls down to the blocks the fake CUI object receives, and the
 * Intel rows of the driver factory. The fixture loads a CIntelDriver, takes the first display it
 * enumerated and copies that display's record and device name into a KindDisplay. Calls on this
 * display go through the driver to the fake, where ramps, colour blocks and tables are read back
 * by the monitor id. The log is empty when a test starts, so its counts cover that test alone.
 */
#include "Vistrel/display/DriverFactory.h"
#include "Vistrel/display/colormath/ColorMathDisplay.h"
#include "Vistrel/display/intel_cui/CuiIdentityLut.h"
#include "Vistrel/display/intel_cui/IntelDisplay.h"
#include "Vistrel/display/intel_cui/IntelDriver.h"
#include "Vistrel/display/intel_cui/tests/CuiTestSupport.h"

#include <gtest/gtest.h>

namespace CuiTesting {
namespace {

namespace Cui = Platform::Cui;

// A display of the family whose colour kind the test chooses.
class KindDisplay : public CIntelDisplay {
public:
    void SetColorKind(int kind) { colorKind_ = kind; }
    int restores = 0;
    // Counting replaces the real restore, so that ResetColor can be checked without touching a GDI
    // ramp.
    BOOL RestoreOriginalGammaRamp() override
    {
        ++restores;
        return TRUE;
    }
};

// The record has 20 header bytes, then three channels of 256 two-byte entries, all with the same
// curve. Entry 0 of the second channel, for example, lies at 20 + 256 * 2 = 532. The header value
// lets a test tell header bytes from ramp bytes.
std::vector<BYTE> RampRecord(const std::function<std::uint16_t(int)>& entry, BYTE header = 0)
{
    std::vector<BYTE> record(CIntelDisplay::kRampRecord, header);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            const std::uint16_t value = entry(i);
            std::memcpy(record.data() + 20 + (channel * 256 + i) * 2, &value, 2);
        }
    }
    return record;
}

class IntelDisplayTest : public CuiDriverTest {
protected:
    void SetUp() override
    {
        CuiDriverTest::SetUp();
        driver_ = std::make_unique<CIntelDriver>();
        ASSERT_TRUE(driver_->LoadLib());
        // LoadLib has to come first, because enumeration is what puts this display into the
        // display system.
        auto* found = dynamic_cast<CIntelDisplay*>(Display(0x00010001));
        ASSERT_NE(found, nullptr);
        display_.SetDriver(driver_.get());
        display_.SetVendorRecord(found->Record().bytes.data(), CuiDisplayRecord::kSize);
        display_.SetDeviceName(found->DeviceName());
        monitorId_ = found->Record().MonitorId();
        Cui::ClearCuiCallLog();
    }

    // The driver is declared before the display that points to it, so the display is destroyed
    // first.
    std::unique_ptr<CIntelDriver> driver_;
    KindDisplay display_;
    DWORD monitorId_ = 0;
};

TEST_F(IntelDisplayTest, TheIdentityRampArrivesUnchangedAndAFullRampDoesNotWrap)
{
    // 257 stretches 0 to 255 over the whole 16-bit range: 255 * 257 is 65535. The header of 0x77
    // must not show up in the ramp that arrives.
    const auto identity = RampRecord([](int i) { return static_cast<std::uint16_t>(i * 257); }, 0x77);
    ASSERT_TRUE(display_.SetDriverGammaRamp(identity.data(), CIntelDisplay::kRampRecord));
    EXPECT_EQ(Cui::CuiGammaRamp(monitorId_), std::vector<BYTE>(identity.begin() + 20, identity.end()));

    // With each entry at the 16-bit maximum, a result just one higher would wrap to 0 and fail the
    // comparison.
    const auto full = RampRecord([](int) { return std::uint16_t{65535}; });
    ASSERT_TRUE(display_.SetDriverGammaRamp(full.data(), CIntelDisplay::kRampRecord));
    EXPECT_EQ(Cui::CuiGammaRamp(monitorId_), std::vector<BYTE>(full.begin() + 20, full.end()));

    // A steep curve stays within 16 bits everywhere.
    const auto steep = RampRecord([](int i) { return static_cast<std::uint16_t>(i < 250 ? 0 : 65535); });
    ASSERT_TRUE(display_.SetDriverGammaRamp(steep.data(), CIntelDisplay::kRampRecord));
    const auto sent = Cui::CuiGammaRamp(monitorId_);
    std::uint16_t last = 0;
    std::memcpy(&last, sent.data() + 255 * 2, 2);
    EXPECT_EQ(last, 65535);
    EXPECT_FALSE(display_.SetDriverGammaRamp(identity.data(), CIntelDisplay::kRampRecord - 1));
}

TEST_F(IntelDisplayTest, ReadingTheRampLeavesTheCallersHeader)
{
    const auto ramp = RampRecord([](int i) { return static_cast<std::uint16_t>(i * 200); });
    // The ramp is set through the driver, so SetDriverGammaRamp has no part in what is read back.
    // The largest entry is 255 * 200 = 51000, which fits 16 bits.
    ASSERT_TRUE(driver_->SetDisplayGamma(&display_, ramp.data(), CIntelDisplay::kRampRecord));
    std::vector<BYTE> record(CIntelDisplay::kRampRecord, 0x5C);
    ASSERT_TRUE(display_.GetDriverGammaRamp(record.data(), CIntelDisplay::kRampRecord));
    EXPECT_EQ(std::vector<BYTE>(record.begin(), record.begin() + 20), std::vector<BYTE>(20, 0x5C));
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 20, record.end()), std::vector<BYTE>(ramp.begin() + 20, ramp.end()));
}

TEST_F(IntelDisplayTest, TheGamutAndWhitePointRecordCarriesTheColourSpaceBlockAfterSixteenBytes)
{
    std::vector<BYTE> record(CIntelDisplay::kTransformRecord, 0);
    // Offsets in the record are 16 more than in the block: the enable value at 16 is block offset
    // 0, the 18 matrix floats at 24 start at block offset 8, and the value at 104 is at block
    // offset 88.
    Cui::PutU32(record.data(), 16, 1);
    for (int i = 0; i < 18; ++i) {
        const float value = 0.25f * (i + 1);
        std::memcpy(record.data() + 24 + i * 4, &value, 4);
    }
    Cui::PutU32(record.data(), 104, 1);
    ASSERT_TRUE(display_.SetDisplayGamutAndWhitePoint(reinterpret_cast<ColorTransformRecord*>(record.data())));
    const auto block = Cui::CuiCscBlock(monitorId_);
    EXPECT_TRUE(std::equal(record.begin() + 24, record.begin() + 96, block.begin() + 8));
    EXPECT_TRUE(std::equal(record.begin() + 16, record.end(), display_.LastColorSpace().begin()));

    std::vector<BYTE> read(CIntelDisplay::kTransformRecord, 0xEE);
    ASSERT_TRUE(display_.GetDisplayGamutAndWhitePoint(read.data(), CIntelDisplay::kTransformRecord));
    EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + 16), std::vector<BYTE>(16, 0xEE));
    // Reading is not the mirror of writing. The second matrix was written at 24 + 36 = 60 but
    // comes back at 16, where the block starts. The 56 bytes behind it are zeroed and the first 16
    // are left to the caller.
    EXPECT_TRUE(std::equal(read.begin() + 16, read.begin() + 52, record.begin() + 60)); // the second matrix
    EXPECT_EQ(std::vector<BYTE>(read.begin() + 52, read.end()), std::vector<BYTE>(56, 0));
    EXPECT_FALSE(display_.GetDisplayGamutAndWhitePoint(read.data(), CIntelDisplay::kTransformRecord - 1));
}

TEST_F(IntelDisplayTest, AColourMatrixBecomesTheSecondMatrixInColumnOrder)
{
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(display_.SetColorMatrix(m));
    const auto block = Cui::CuiCscBlock(monitorId_);
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::CscBlock::kEnable), 1u);
    // The input is in row order, so the 4 that starts the second row moves to index 1 and the 2
    // beside the first element moves to index 3.
    const float expected[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    EXPECT_EQ(std::memcmp(block.data() + Cui::CscBlock::kSecondMatrix, expected, sizeof expected), 0);
}

TEST_F(IntelDisplayTest, ResettingKindZeroWritesIdentitiesAndKindOneOnlyRestoresTheGdiRamp)
{
    const struct {
        int kind;
        std::size_t colourSpaceWrites;
        std::size_t rampWrites;
        std::size_t tableWrites;
    } cases[] = {{0, 2, 1, 1}, {2, 2, 1, 1}, {1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Cui::ClearCuiCallLog();
        display_.SetColorKind(c.kind);
        display_.restores = 0;
        EXPECT_TRUE(display_.ResetColor());
        EXPECT_EQ(display_.restores, 1);
        const auto csc = Cui::CuiCallsOf(44, Cui::Kind::Csc);
        EXPECT_EQ(csc.size(), c.colourSpaceWrites);
        EXPECT_EQ(Cui::CuiCallsOf(26).size(), c.rampWrites);
        EXPECT_EQ(Cui::CuiCallsOf(46).size(), c.tableWrites);
        if (!csc.empty()) {
            // The fake keeps the last block written, so this shows that the second write left the
            // same content as the first.
            EXPECT_EQ(csc[0].block, Cui::CuiCscBlock(monitorId_));
            EXPECT_EQ(Cui::GetU32(csc[0].block.data(), Cui::CscBlock::kEnable), 0u);
            EXPECT_EQ(Cui::GetU32(csc[0].block.data(), Cui::CscBlock::kFlag), 1u);
            float diagonal = 0;
            // Sixteen bytes in is the fifth float, the centre of the 3 x 3 matrix, which is 1 in
            // an identity.
            std::memcpy(&diagonal, csc[0].block.data() + Cui::CscBlock::kSecondMatrix + 16, 4);
            EXPECT_EQ(diagonal, 1.0f);
        }
    }
    std::vector<BYTE> identity(Cui::kLutBytes);
    BuildIdentity3DLut(identity.data());
    // The hardware table has not been switched on in this test, so the reset table goes to the
    // software one.
    EXPECT_EQ(Cui::CuiLutTable(Cui::Kind::SoftwareLut), identity);
}

TEST_F(IntelDisplayTest, ColourMathsOfTheIntelKindStartForTheMonitor)
{
    ASSERT_TRUE(display_.InitColorMath(0));
    ASSERT_NE(display_.ColorMath(), nullptr);
    std::string monitor;
    ASSERT_TRUE(display_.GetMonitorId(&monitor));
    EXPECT_EQ(display_.ColorMath()->ModelId(), monitor);
}

TEST_F(IntelDisplayTest, ColourAdjustmentsTakeTheGroupTheFlagNames)
{
    // Each group holds five four-byte values, so the fifth lies 16 bytes after the first.
    // Different first values in the two groups show which one was read.
    std::vector<BYTE> block(56, 0);
    Cui::PutU32(block.data(), Cui::ColorBlock::kSupported, 1);
    const float one = 11.0f, zero = 22.0f;
    std::memcpy(block.data() + Cui::ColorBlock::kGroup1, &one, 4);
    std::memcpy(block.data() + Cui::ColorBlock::kGroup0, &zero, 4);
    Cui::PutU32(block.data(), Cui::ColorBlock::kGroup0 + 16, 5);
    Cui::SetCuiColorBlock(monitorId_, block);
    float first = 0;
    DWORD fifth = 0;
    // Flag 1 picks group 1, and flag 2 in the next call picks group 0. Outputs the caller does not
    // want may be null.
    ASSERT_TRUE(display_.GetColorAdjustments(1, &first, nullptr, nullptr, nullptr, &fifth));
    EXPECT_EQ(first, 11.0f);
    ASSERT_TRUE(display_.GetColorAdjustments(2, &first, nullptr, nullptr, nullptr, &fifth));
    EXPECT_EQ(first, 22.0f);
    EXPECT_EQ(fifth, 5u);

    // Saturation is the first value of the group and is stored as a float, so the 40 is read back
    // as 40.0.
    ASSERT_TRUE(display_.SetSaturation(40, 1));
    float written = 0;
    std::memcpy(&written, Cui::CuiColorBlock(monitorId_).data() + Cui::ColorBlock::kGroup1, 4);
    EXPECT_EQ(written, 40.0f);
    EXPECT_TRUE(display_.IsSaturationSupported());
}

TEST_F(IntelDisplayTest, SizesAndBuffersTheDisplayRefuses)
{
    DWORD size = 0;
    EXPECT_TRUE(display_.Get3DLutSize(&size));
    // The size counts table points, not bytes: 17 * 17 * 17 is 4913.
    EXPECT_EQ(size, 4913u);
    EXPECT_TRUE(display_.Get1DLutSize(&size));
    EXPECT_EQ(size, 256u);
    std::vector<BYTE> record(CuiDisplayRecord::kSize);
    EXPECT_TRUE(display_.GetVendorRecord(record.data(), CuiDisplayRecord::kSize));
    EXPECT_FALSE(display_.GetVendorRecord(record.data(), CuiDisplayRecord::kSize - 1));
    std::vector<BYTE> table(Cui::kLutBytes);
    EXPECT_FALSE(display_.Set3DLut(table.data(), Cui::kLutBytes - 1));
    EXPECT_FALSE(display_.GetColorFeatureData(table.data(), Cui::kLutBytes - 1));
    // This must be checked before the full-size calls below, which do reach the driver.
    EXPECT_TRUE(Cui::CuiCallLog().empty());
    EXPECT_TRUE(display_.Set3DLut(table.data(), Cui::kLutBytes));
    EXPECT_TRUE(display_.GetColorFeatureData(table.data(), Cui::kLutBytes));
    EXPECT_EQ(display_.GetApiType(), kKindIntelCui);
    EXPECT_EQ(display_.GetDisplayId(), 0x00010001u);
}

TEST_F(IntelDisplayTest, TheTableSwitchesReachTheDriverAndTheResetTableFollowsThem)
{
    ASSERT_TRUE(display_.EnableHardware3DLut(TRUE));
    EXPECT_TRUE(display_.IsHardware3DLutEnabled());
    ASSERT_TRUE(display_.ResetDriver3DLut());
    std::vector<BYTE> identity(Cui::kLutBytes);
    // The hardware table has an identity builder of its own, apart from the one the software table
    // is compared with above.
    BuildHardwareIdentity3DLut(identity.data());
    EXPECT_EQ(Cui::CuiLutTable(Cui::Kind::HardwareLut), identity);
    ASSERT_TRUE(display_.EnableHardware3DLut(FALSE));
    EXPECT_FALSE(display_.IsHardware3DLutEnabled());
}

TEST_F(IntelDisplayTest, TheFactoryMakesTheThreeIntelDrivers)
{
    const struct {
        const char* key;
        const char* name;
    } rows[] = {{"intel", "INTEL API"}, {"intel_ddcci", "INTEL DDC API"}, {"intel_noddcci", "INTEL NODDC API"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        CDriver* driver = DriverForName(row.key);
        std::string name;
        driver->GetDriverName(&name);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(driver->GetDriverKind(), kKindIntelCui);
        EXPECT_EQ(driver->GetDriverType(), 6u);
    }
    EXPECT_NE(dynamic_cast<CIntelDriver*>(DriverForName("intel")), nullptr);
    // Each of the two partial drivers lacks the other's half, so a cast across must give null.
    EXPECT_EQ(dynamic_cast<CIntelNODDCDriver*>(DriverForName("intel_ddcci")), nullptr);
    EXPECT_EQ(dynamic_cast<CIntelDDCDriver*>(DriverForName("intel_noddcci")), nullptr);
}

} // namespace
} // namespace CuiTesting
