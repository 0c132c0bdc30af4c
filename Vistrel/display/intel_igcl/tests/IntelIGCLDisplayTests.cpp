/*
 * Checks how a display turns colour, EDID and DDC/CI requests into driver calls and library
 * writes. Most tests take a display from Panel(), which runs CIntelControl10Driver over a
 * simulated machine, and then look at IgclSetLog, where the blocks handed to the library are kept
 * in order. Tests that must choose or count the driver's answers build a bare CIntelIGCL10Display
 * and attach a RecordingDriver with SetDriver. The colour mode and ramp restoring tests call
 * InitColorMath before anything else on the display.
 */
#include "Vistrel/display/intel_igcl/tests/IgclTestSupport.h"

#include "Platform/display/GammaRamps.h"
#include "Platform/machine/Edid.h"
#include "Vistrel/display/colormath/ColorMathDisplay.h"

#include <cmath>
#include <set>

namespace DisplayTesting {
namespace {

using namespace Platform::Igcl;

// Records what the display hands its driver; every answer is `answer`.
class RecordingDriver : public BusDriver {
public:
    RecordingDriver() : BusDriver(kKindIntelIgcl10, 13) {}
    BOOL SendCommand(CDisplay*, const BYTE*, DWORD) override { ++sends; return answer; }
    BOOL GetData(CDisplay*, BYTE*, DWORD) override { ++reads; return answer; }
    BOOL SendCommandRaw(CDisplay*, const BYTE*, DWORD) override { return answer; }
    BOOL SetSaturation3DLut(CDisplay*, const void* data, DWORD size) override
    {
        // The size is in bytes while the weights are doubles, so 48 bytes become six entries.
        // assign replaces the earlier weights, which lets a test check each call on its own.
        weights.assign(static_cast<const double*>(data), static_cast<const double*>(data) + size / sizeof(double));
        return answer;
    }
    // The count is in values, not bytes: a table that matches it is 3072 * 8 = 24576 bytes long.
    BOOL Get1DLutSize(CDisplay*, DWORD* count) override { *count = 3072; return TRUE; }
    BOOL SetDisplayGamma(CDisplay*, const void*, DWORD) override { ++gammaWrites; return answer; }
    BOOL answer = FALSE;
    int sends = 0;
    int reads = 0;
    int gammaWrites = 0;
    std::vector<double> weights;
};

class IgclDisplayTest : public IgclTest {
protected:
    CDisplay* Panel()
    {
        // Enumerates only while there are no displays, so a second Panel() call in a test keeps
        // the ones it has. The at() below throws for a missing id, which fails the test instead of
        // passing on a null pointer.
        if (!driver_.GetDisplayCount() || Displays().empty()) {
            EXPECT_TRUE(driver_.EnumerateDisplays());
        }
        return Displays().at(0x00010001);
    }
    // The nine coefficients of the last matrix the library was given.
    static std::vector<double> LastMatrix()
    {
        const auto log = IgclSetLog();
        // Goes from newest to oldest, because a 3D table may have been logged after the matrix.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->blockType == kBlockTypeMatrix) {
                // Six other values come before the coefficients. With no matrix in the log the
                // result is empty, which is why tests check for nine entries before indexing.
                return {it->values.begin() + 6, it->values.end()};
            }
        }
        return {};
    }
    CIntelControl10Driver driver_;
};

TEST_F(IgclDisplayTest, TheMonitorIdIsTheEdidsMakerLettersAndProductCode)
{
    CIntelIGCL10Display display;
    IgclDisplayRecord record;
    // Bytes 8 and 9 are big-endian and pack three five-bit letters with A as 1: 0x0443 splits into
    // 1, 2 and 3, hence ABC. Bytes 10 and 11 are little-endian, so 0x34 0x12 reads as 1234.
    record.edid[8] = 0x04;
    record.edid[9] = 0x43;
    record.edid[10] = 0x34;
    record.edid[11] = 0x12;
    ASSERT_TRUE(display.SetVendorRecord(&record, sizeof record));
    std::string id;
    ASSERT_TRUE(display.GetMonitorId(&id));
    EXPECT_EQ(id, "ABC1234");
}

TEST_F(IgclDisplayTest, TheVendorRecordGoesOnlyToABufferLargerThanIt)
{
    CDisplay* display = Panel();
    // Filled with 0xAA so that the count of zeros below proves the refused call still cleared
    // every byte.
    std::vector<BYTE> exact(sizeof(IgclDisplayRecord), 0xAA);
    EXPECT_FALSE(display->GetVendorRecord(exact.data(), static_cast<DWORD>(exact.size())));
    EXPECT_EQ(std::count(exact.begin(), exact.end(), 0), static_cast<long>(exact.size()));
    std::vector<BYTE> larger(sizeof(IgclDisplayRecord) + 1);
    ASSERT_TRUE(display->GetVendorRecord(larger.data(), static_cast<DWORD>(larger.size())));
    IgclDisplayRecord record;
    std::memcpy(static_cast<void*>(&record), larger.data(), sizeof record);
    EXPECT_EQ(record.displayId, 0x00010001u);
    EXPECT_EQ(record.firstLut, 0);
    EXPECT_EQ(record.runSecondLut, 2);
    EXPECT_EQ(record.runMatrix, 1);
    EXPECT_EQ(record.firstMatrix, 3);
    EXPECT_EQ(record.secondMatrix, 3);
    EXPECT_EQ(record.first3DLut, 4);
}

TEST_F(IgclDisplayTest, EdidTextsComeFromTheKeptEdid)
{
    Machine([](Platform::SimulatedMachine& m) {
        auto* panel = m.FindMonitor("panel");
        panel->serialNumber = 123456;
        // The serial number must be in the EDID bytes before Panel() enumerates, since the display
        // answers from the copy it keeps.
        Platform::RebuildEdid(*panel);
    });
    CDisplay* display = Panel();
    std::string serial;
    ASSERT_TRUE(display->GetMonitorSerialNumber(&serial));
    EXPECT_EQ(serial, "123456");
    std::string id;
    ASSERT_TRUE(display->GetMonitorId(&id));
    EXPECT_EQ(id, "NVK4E21");
    BYTE edid[256];
    DWORD length = sizeof edid;
    ASSERT_TRUE(display->GetEdid(edid, &length));
    EXPECT_EQ(length, 128u);
    DWORD serialId = 0;
    EXPECT_FALSE(display->GetSerialNumberId(&serialId));
}

TEST_F(IgclDisplayTest, DdcCallsAnswerWhatTheDriverAnswered)
{
    RecordingDriver recording;
    CIntelIGCL10Display display;
    display.SetDriver(&recording);
    const BYTE packet[] = {0x51, 0x82, 0x01, 0x10};
    BYTE reply[12] = {};
    for (BOOL answer : {FALSE, TRUE}) {
        recording.answer = answer;
        EXPECT_EQ(display.SendCommand(packet, sizeof packet), answer);
        EXPECT_EQ(display.SendCommandNoCrc(packet, sizeof packet), answer);
        EXPECT_EQ(display.SendCommandRaw(packet, sizeof packet), answer);
        EXPECT_EQ(display.GetData(reply, sizeof reply), answer);
        // RecordingDriver::GetData never touches the buffer, so this byte comes from the display's
        // side, whatever the driver answers.
        EXPECT_EQ(reply[0], 0x6F);
    }
    // Two rounds with two counted sends each; the SendCommandRaw override answers without
    // counting.
    EXPECT_EQ(recording.sends, 4);
}

TEST_F(IgclDisplayTest, AControlReadAnswersTheReadsResult)
{
    CDisplay* display = Panel();
    display->SetDisplayIndex(0);
    MarkSpeaking(0);
    display->SetDdcSupported(TRUE); // a read goes on the bus only once DDC/CI is confirmed
    // 9 matches none of the expected results, so an output that was left alone would show.
    DWORD type = 9, maximum = 9, current = 9;
    ASSERT_TRUE(display->GetVCPFeature(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(current, 50u);

    CDisplay* silent = Displays().at(0x00020001);
    silent->SetDisplayIndex(1);
    MarkSpeaking(1);
    silent->SetDdcSupported(TRUE);
    EXPECT_FALSE(silent->GetVCPFeature(0x10, &type, &maximum, &current));
    // A failed read still writes its output: current held 50 from the first panel and must now be
    // 0.
    EXPECT_EQ(current, 0u);
}

TEST_F(IgclDisplayTest, HueAndSaturationWriteTheirMatrix)
{
    CDisplay* display = Panel();
    const std::vector<double> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A full turn of hue has to give the same matrix as no turn at all.
    for (double hue : {0.0, 360.0}) {
        ASSERT_TRUE(display->SetHueSaturation(hue, 0));
        const auto matrix = LastMatrix();
        ASSERT_EQ(matrix.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            EXPECT_DOUBLE_EQ(matrix[i], identity[i]) << hue << " " << i;
        }
    }
    // No chroma left: every row is the luma row, so any colour comes out grey.
    ASSERT_TRUE(display->SetHueSaturation(0, -100));
    const auto grey = LastMatrix();
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(grey[row * 3], 0.2126, 1e-12);
        EXPECT_NEAR(grey[row * 3 + 1], 0.7152, 1e-12);
        EXPECT_NEAR(grey[row * 3 + 2], 0.0722, 1e-12);
    }
    double hue = -1, saturation = -1;
    ASSERT_TRUE(display->GetHueSaturation(&hue, &saturation));
    EXPECT_EQ(hue, 0.0);
    EXPECT_EQ(saturation, -100.0);
    // The block written carries the display's offsets and the matrix type.
    const auto block = static_cast<CIntelIGCL10Display*>(display)->LastTransform();
    EXPECT_EQ(block.BlockType, kBlockTypeMatrix);
    EXPECT_EQ(block.Config.Matrix.PreOffsets[0], 1.0);
}

TEST_F(IgclDisplayTest, TheSaturationValueGivesOneWeightForEverySector)
{
    RecordingDriver recording;
    recording.answer = TRUE;
    CIntelIGCL10Display display;
    display.SetDriver(&recording);
    // At these three points the weight is 1 + value / 400, so -100 gives 0.75 and 100 gives 1.25.
    // The driver must receive it six times, once for each hue sector.
    for (const auto& [value, weight] : {std::pair{-100, 0.75}, std::pair{0, 1.0}, std::pair{100, 1.25}}) {
        ASSERT_TRUE(display.SetSaturation3DLut(value));
        EXPECT_EQ(recording.weights, std::vector<double>(6, weight)) << value;
    }
    // Through the library, 0 writes the identity table.
    ASSERT_TRUE(Panel()->SetSaturation3DLut(0));
    const auto set = IgclSetLog().back();
    EXPECT_EQ(set.flags, 1u);
    // Red 16, green 8, blue 4 on a 17-point grid is entry (16 * 17 + 8) * 17 + 4 = 4764. Three
    // values per entry, plus 1 for green, give index 14293, where the identity holds 8 / 16 = 0.5.
    EXPECT_DOUBLE_EQ(set.values[3 * ((16 * 17 + 8) * 17 + 4) + 1], 0.5);
}

TEST_F(IgclDisplayTest, AOneDimensionalTableOfTheWrongLengthNeverReachesTheDriver)
{
    RecordingDriver recording;
    recording.answer = TRUE;
    CIntelIGCL10Display display;
    display.SetDriver(&recording);
    std::vector<double> lut(3072, 0.5);
    EXPECT_FALSE(display.Set1DLut(lut.data(), 3071 * 8));
    // Half a value too many: 24580 / 8 rounds down to 3072, so a check on the whole count alone
    // would let this through.
    EXPECT_FALSE(display.Set1DLut(lut.data(), 3072 * 8 + 4));
    EXPECT_EQ(recording.gammaWrites, 0);
    EXPECT_TRUE(display.Set1DLut(lut.data(), 3072 * 8));
    EXPECT_EQ(recording.gammaWrites, 1);
}

TEST_F(IgclDisplayTest, ADriverRampIsWrittenAsTheTableAndReadBack)
{
    CDisplay* display = Panel();
    std::vector<BYTE> record(kDriverRampRecordSize, 0);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            const auto value = static_cast<std::uint16_t>(i * 128);
            // The channels follow one another behind the header, 256 two-byte entries each, so
            // entry 0 of channel 1 sits 512 bytes past it.
            std::memcpy(record.data() + kDriverRampHeader + (channel * 256 + i) * 2, &value, 2);
        }
    }
    ASSERT_TRUE(display->SetDriverGammaRamp(record.data(), kDriverRampRecordSize));
    const auto set = IgclSetLog().back();
    EXPECT_EQ(set.samples, 1024u);
    // The 256 entries are stretched to 1024 samples and the last one keeps the ramp's end: 255 *
    // 128 = 32640, and 32640 / 65535 is about 0.498.
    EXPECT_NEAR(set.values[1023], 255.0 * 128 / 65535, 1e-3);
    std::vector<BYTE> back(kDriverRampRecordSize, 0);
    ASSERT_TRUE(display->GetDriverGammaRamp(back.data(), kDriverRampRecordSize));
    std::uint16_t last = 0;
    std::memcpy(&last, back.data() + kDriverRampHeader + 255 * 2, 2);
    EXPECT_EQ(last, 65535); // the read comes from the first table, still the identity
}

TEST_F(IgclDisplayTest, ResetColorWritesTheIdentitiesAndRestoresTheSavedRamp)
{
    CDisplay* display = Panel();
    ASSERT_TRUE(display->InitColorMath(0));
    ASSERT_NE(display->ColorMath(), nullptr);
    EXPECT_EQ(display->ColorMath()->MonitorId(), "NVK4E21");
    ASSERT_TRUE(display->ResetColor());
    // A set drops repeats and order; that the 3D table comes last is checked separately below.
    std::set<std::uint32_t> blocks;
    for (const auto& set : IgclSetLog()) {
        blocks.insert(set.blockId);
    }
    EXPECT_EQ(blocks, (std::set<std::uint32_t>{3, 4, 5}));
    const auto table = IgclSetLog().back();
    EXPECT_EQ(table.blockId, 5u);
    // Entry 4912 is the last of 17 * 17 * 17, so its red is 1. Entry 1 is one step along blue, the
    // fastest axis, so its blue is 1 / 16.
    EXPECT_DOUBLE_EQ(table.values[3 * 4912], 1.0);
    EXPECT_DOUBLE_EQ(table.values[3 * 1 + 2], 1.0 / 16);
    EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\DISPLAY1").value(), Platform::IdentityGammaRamp());
    EXPECT_GE(Platform::GammaRampSetCount("\\\\.\\DISPLAY1"), 1u);
}

TEST_F(IgclDisplayTest, AColourModeWritesItsMatrixAndUnknownModesKeepTheSelection)
{
    CDisplay* display = Panel();
    ASSERT_TRUE(display->InitColorMath(0));
    ASSERT_TRUE(display->SetColorMode("Native"));
    const auto native = LastMatrix();
    ASSERT_EQ(native.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(native[i], i % 4 == 0 ? 1.0 : 0.0, 1e-9);
    }
    // The panel states sRGB primaries: P3 colours are taken into its smaller gamut.
    ASSERT_TRUE(display->SetColorMode("Movie(DCI-P3)"));
    const auto p3 = LastMatrix();
    // Each row adds up to about 1, as in 1.2249 - 0.2247 = 1.0002, so white stays white.
    const double expected[9] = {1.2249, -0.2247, 0.0, -0.0420, 1.0419, 0.0, -0.0197, -0.0786, 1.0979};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(p3[i], expected[i], 0.01) << i;
    }
    // An unknown name still answers TRUE; the newest matrix must equal the earlier one, whether or
    // not it was written again.
    ASSERT_TRUE(display->SetColorMode("No Such Mode"));
    EXPECT_EQ(LastMatrix(), p3);
    // Another kind leaves the pipeline alone.
    ASSERT_TRUE(display->InitColorMath(1));
    // Taken after InitColorMath(1), so only what SetColorMode writes is compared.
    const auto before = IgclSetLog().size();
    ASSERT_TRUE(display->SetColorMode("Movie(DCI-P3)"));
    EXPECT_EQ(IgclSetLog().size(), before);
}

TEST_F(IgclDisplayTest, WithoutADeviceContextTheRampIsNotRestored)
{
    CDisplay* display = Panel();
    ASSERT_TRUE(display->InitColorMath(0));
    EXPECT_TRUE(display->RestoreOriginalGammaRamp());
    Platform::SetGammaDeviceAbsentForTest("\\\\.\\DISPLAY1", true);
    // The capture has to start before the call whose message is wanted; GetCapturedStdout then
    // ends it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(display->RestoreOriginalGammaRamp());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could Not Retrieve Device Context Of The Desktop Window"),
              std::string::npos);
    CIntelIGCL10Display bare;
    EXPECT_FALSE(bare.RestoreOriginalGammaRamp());
}

} // namespace
} // namespace DisplayTesting
