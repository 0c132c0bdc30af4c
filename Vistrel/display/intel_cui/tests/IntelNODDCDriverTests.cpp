/*
 * Drives CIntelDriver against a library whose answers and stored blocks the tests script and
 * inspect through Platform::Cui. The fixture builds and loads one driver on first use and clears
 * the call log, so a test's call counts start after loading. A typical test seeds state or an
 * answer, calls the driver, then checks both the returned BOOL and the raw bytes that reached the
 * library or the registry. Numbers such as 26, 43 or 46 name library positions, and a Kind
 * separates calls that share one position.
 */
#include "Vistrel/display/intel_cui/CuiIdentityLut.h"
#include "Vistrel/display/intel_cui/IntelDriver.h"
#include "Vistrel/display/intel_cui/IntelDisplay.h"
#include "Vistrel/display/intel_cui/tests/CuiTestSupport.h"

#include "Platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace CuiTesting {
namespace {

namespace Cui = Platform::Cui;
// The literal does not fit a signed 32-bit value, so the cast is needed to give the negative
// HRESULT that marks failure.
constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);

class IntelNODDCDriverTest : public CuiDriverTest {
protected:
    // Creates the driver at the first call and returns that same object afterwards. It loads the
    // library only at creation, so a test that calls UnloadLib goes on with an unloaded driver.
    CIntelDriver& Driver()
    {
        if (!driver_) {
            driver_ = std::make_unique<CIntelDriver>();
            EXPECT_TRUE(driver_->LoadLib());
            // Loading may itself call the library; without this, exact counts such as
            // CuiCallsOf(46).size() could include calls the test did not make.
            Cui::ClearCuiCallLog();
        }
        return *driver_;
    }
    CDisplay* First() { return Display(0x00010001); }
    // Key under which the library side stores the first display's ramp, colour block and matrix
    // block; the driver also has to put it into the headers it sends.
    DWORD FirstMonitorId() { return Cui::CuiMonitorId("\\\\.\\DISPLAY1", 0); }

    // Gives 0xDEAD when the key cannot be opened, a value no test expects, so a missing key shows
    // up as a failed comparison in the caller. The query uses EXPECT because ASSERT macros need a
    // function that returns void.
    static DWORD ReadDword(const char* path, const char* name)
    {
        HKEY key;
        if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) {
            return 0xDEAD;
        }
        DWORD value = 0xDEAD, size = sizeof value;
        EXPECT_EQ(Platform::RegQueryValueEx(key, name, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        Platform::RegCloseKey(key);
        return value;
    }
    // Creates the key if needed and stores one DWORD. A failed ASSERT leaves only this helper, not
    // the test that called it.
    static void WriteDword(const std::string& path, const char* name, DWORD value)
    {
        HKEY key;
        ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
        ASSERT_EQ(Platform::RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        Platform::RegCloseKey(key);
    }

    std::unique_ptr<CIntelDriver> driver_;
};

TEST_F(IntelNODDCDriverTest, TheGammaRampTravelsAfterItsTwentyHeaderBytes)
{
    // 1556 bytes are 20 header bytes plus 768 entries of 2 bytes. The 0xAB fill marks the header,
    // so it would be noticed if it reached the library's ramp.
    std::vector<BYTE> text(1556, 0xAB);
    for (int i = 0; i < 768; ++i) {
        // The largest entry is 767 * 80 = 61360, which still fits 16 bits, so no value wraps.
        const std::uint16_t value = static_cast<std::uint16_t>(i * 80);
        std::memcpy(text.data() + 20 + i * 2, &value, 2);
    }
    ASSERT_TRUE(Driver().SetDisplayGamma(First(), text.data(), 1556));
    EXPECT_EQ(Cui::CuiGammaRamp(FirstMonitorId()), std::vector<BYTE>(text.begin() + 20, text.end()));

    std::vector<BYTE> read(1556, 0xCD);
    ASSERT_TRUE(Driver().GetDisplayGamma(First(), read.data(), 1556));
    // The header comes back as zeros: neither the 0xAB that was written nor the 0xCD the buffer
    // held before.
    EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + 20), std::vector<BYTE>(20, 0));
    EXPECT_EQ(std::vector<BYTE>(read.begin() + 20, read.end()), std::vector<BYTE>(text.begin() + 20, text.end()));
    // A short buffer is filled as far as it goes instead of being refused. Byte 99 is the high
    // byte of entry 39: 39 * 80 = 3120 = 0x0C30, so 0x0C must replace the 0xCD.
    std::vector<BYTE> shortText(100, 0xCD);
    ASSERT_TRUE(Driver().GetDisplayGamma(First(), shortText.data(), 100));
    EXPECT_EQ(shortText[99], text[99]);
}

TEST_F(IntelNODDCDriverTest, AWriteAnswersWhatTheLibraryAnswered)
{
    std::vector<BYTE> text(1556, 0);
    std::vector<BYTE> color(24, 0);
    std::vector<BYTE> csc(92, 0);
    const struct {
        const char* name;
        // Library position the write ends in. Colour, gamut and matrix reset share 44, so an
        // answer left set by one row would spoil the next.
        int position;
        std::function<BOOL(CIntelDriver&, CDisplay*)> write;
    } writes[] = {
        {"gamma", 26, [&](CIntelDriver& d, CDisplay* s) { return d.SetDisplayGamma(s, text.data(), 1556); }},
        {"colour", 44, [&](CIntelDriver& d, CDisplay* s) { return d.SetDisplayColor(s, color.data(), 24); }},
        {"gamut", 44, [&](CIntelDriver& d, CDisplay* s) { return d.SetDisplayGamut(s, csc.data(), 92); }},
        {"matrix reset", 44, [&](CIntelDriver& d, CDisplay* s) { return d.ResetColorMatrix(s, 0); }},
    };
    // Creates and loads the driver before any answer is scripted, so LoadLib is not affected by
    // the failures set in the loop.
    Driver();
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(w.write(Driver(), First()));
        Cui::SetCuiAnswer(w.position, kFailed);
        EXPECT_FALSE(w.write(Driver(), First()));
        // S_FALSE is a success code to the SUCCEEDED macro, yet the write must answer FALSE: only
        // S_OK counts as done.
        Cui::SetCuiAnswer(w.position, S_FALSE);
        EXPECT_FALSE(w.write(Driver(), First()));
        // Takes the scripted answer away, so the next row's first write can succeed again.
        Cui::SetCuiAnswer(w.position, std::nullopt);
    }
    Cui::SetCuiAnswer(26, kFailed);
    Driver().SetDisplayGamma(First(), text.data(), 1556);
    // The text ends in 0 although the scripted answer is 0x80004005, so the number in the message
    // is not that HRESULT.
    EXPECT_EQ(Driver().LastStatus(), "[CIntelNODDCDriver::SetDisplayGamma] SetGammaRamp Failed with error 0.\n");
}

TEST_F(IntelNODDCDriverTest, TheColourSpaceBlockCarriesBothMatricesAndReadsBackTheSecond)
{
    std::vector<BYTE> record(92, 0);
    Cui::PutU32(record.data(), 0, 1);
    // Eighteen floats fill bytes 8 to 79: the first matrix, 0.5 to 8.5, at 8 and the second, 9.5
    // to 17.5, at 44. Distinct values make a swap or a shift visible.
    for (int i = 0; i < 18; ++i) {
        const float value = 0.5f + i;
        std::memcpy(record.data() + 8 + i * 4, &value, 4);
    }
    ASSERT_TRUE(Driver().SetDisplayGamut(First(), record.data(), 92));
    const auto block = Cui::CuiCscBlock(FirstMonitorId());
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::CscBlock::kEnable), 1u);
    // The monitor id travels in the field called kReserved.
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::CscBlock::kReserved), FirstMonitorId());
    EXPECT_TRUE(std::equal(record.begin() + 8, record.begin() + 80, block.begin() + 8));
    EXPECT_EQ(block[Cui::CscBlock::kMatrixFlag], 1);
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::CscBlock::kIsSupported), 0u);
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::CscBlock::kFlag), 1u);

    // The buffer is 4 bytes larger than the 36-byte matrix; the 0xEE fill shows that the read
    // stops after nine floats.
    std::vector<BYTE> matrix(40, 0xEE);
    ASSERT_TRUE(Driver().GetDisplayGamut(First(), matrix.data(), 40));
    EXPECT_TRUE(std::equal(matrix.begin(), matrix.begin() + 36, record.begin() + 44));
    EXPECT_EQ(matrix[36], 0xEE);
    // Limits on both sides: a read needs 36 bytes, and a write needs the 80 that reach the end of
    // the second matrix, so 35 and 79 are refused.
    EXPECT_FALSE(Driver().GetDisplayGamut(First(), matrix.data(), 35));
    EXPECT_FALSE(Driver().SetDisplayGamut(First(), record.data(), 79));
    // With an error code set on the library side, a read whose buffer is large enough must fail
    // too.
    Cui::SetCuiErrorCode(4);
    EXPECT_FALSE(Driver().GetDisplayGamut(First(), matrix.data(), 40));
}

TEST_F(IntelNODDCDriverTest, TheSelectorPicksTheGroupOfTheColourBlock)
{
    std::vector<BYTE> block(56, 0);
    Cui::PutU32(block.data(), Cui::ColorBlock::kSupported, 1);
    // Group 1 holds 100 to 104 and group 0 holds 200 to 204, so the first value read tells which
    // group was used.
    for (int i = 0; i < 5; ++i) {
        Cui::PutU32(block.data(), Cui::ColorBlock::kGroup1 + i * 4, 100 + i);
        Cui::PutU32(block.data(), Cui::ColorBlock::kGroup0 + i * 4, 200 + i);
    }
    Cui::SetCuiColorBlock(FirstMonitorId(), block);
    const struct {
        DWORD selector;
        // Only selector 1 reaches group 1; 0 and also 2 fall to group 0.
        DWORD first;
    } cases[] = {{1, 100}, {0, 200}, {2, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        std::vector<BYTE> record(24, 0);
        Cui::PutU32(record.data(), 0, c.selector);
        ASSERT_TRUE(Driver().GetDisplayColor(First(), record.data(), 24));
        EXPECT_EQ(Cui::GetU32(record.data(), 4), c.first);
        // The record is the selector followed by five DWORDs, so offset 20 is the fifth: 104 for
        // selector 1 and 204 for the others.
        EXPECT_EQ(Cui::GetU32(record.data(), 20), c.first + 4);
    }

    std::vector<BYTE> record(24, 0);
    Cui::PutU32(record.data(), 0, 1);
    // Only the first value is non-zero. The checks below expect the second value of group 1 to
    // stay 101 although the record holds 0 there, so a colour write changes one value and keeps
    // the rest of the stored block.
    const float saturation = 1.5f;
    std::memcpy(record.data() + 4, &saturation, 4);
    ASSERT_TRUE(Driver().SetDisplayColor(First(), record.data(), 24));
    const auto written = Cui::CuiColorBlock(FirstMonitorId());
    EXPECT_EQ(std::memcmp(written.data() + Cui::ColorBlock::kGroup1, &saturation, 4), 0);
    EXPECT_EQ(Cui::GetU32(written.data(), Cui::ColorBlock::kGroup1 + 4), 101u);
    EXPECT_EQ(Cui::GetU32(written.data(), Cui::ColorBlock::kGroup0), 200u);
    EXPECT_FALSE(Driver().GetDisplayColor(First(), record.data(), 23));
    EXPECT_FALSE(Driver().SetDisplayColor(First(), record.data(), 23));

    EXPECT_TRUE(Driver().is_saturation_supported(First()));
    // The Kind limits the failure to colour queries, since position 43 also serves the mode query
    // used by the clone test.
    Cui::SetCuiAnswer(43, kFailed, Cui::Kind::Color);
    EXPECT_FALSE(Driver().is_saturation_supported(First()));
}

TEST_F(IntelNODDCDriverTest, ASoftwareTableGoesThroughTheEnumerationPartsBuffer)
{
    std::vector<BYTE> table(Cui::kLutBytes);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The product wraps at 256, which gives a pattern where neighbouring bytes differ, so a
        // shifted or partly copied table does not compare equal.
        table[i] = static_cast<BYTE>(i * 7);
    }
    ASSERT_TRUE(Driver().Set3DLut(First(), table.data(), Cui::kLutBytes));
    EXPECT_EQ(Cui::CuiLutTable(Cui::Kind::SoftwareLut), table);
    const auto writes = Cui::CuiCallsOf(46);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Cui::GetU32(writes[0].block.data(), Cui::LutHeader::kOperation), 2u);
    EXPECT_EQ(Cui::GetU32(writes[0].block.data(), Cui::LutHeader::kMonitorId), FirstMonitorId());
    EXPECT_EQ(Cui::GetU32(writes[0].block.data(), Cui::LutHeader::kOne44), 1u);

    std::vector<BYTE> read(Cui::kLutBytes);
    ASSERT_TRUE(Driver().Get3DLut(First(), read.data(), Cui::kLutBytes));
    EXPECT_EQ(read, table);
    EXPECT_FALSE(Driver().Get3DLut(First(), read.data(), Cui::kLutBytes - 1));

    // Wrong lengths, a read the library refuses, a write it refuses: nothing is written.
    EXPECT_FALSE(Driver().Set3DLut(First(), table.data(), Cui::kLutBytes - 1));
    EXPECT_FALSE(Driver().Set3DLut(First(), table.data(), Cui::kLutBytes + 1));
    // Position 45 is the read that comes before the write. In the software form its failure stops
    // the whole operation, so 46 is not reached.
    Cui::SetCuiAnswer(45, kFailed);
    EXPECT_FALSE(Driver().Set3DLut(First(), table.data(), Cui::kLutBytes));
    Cui::SetCuiAnswer(45, std::nullopt);
    Cui::SetCuiAnswer(46, S_FALSE);
    EXPECT_FALSE(Driver().Set3DLut(First(), table.data(), Cui::kLutBytes));
    // The two calls are the first write and the one answered S_FALSE. The two wrong lengths and
    // the refused read add none.
    EXPECT_EQ(Cui::CuiCallsOf(46).size(), 2u);
}

TEST_F(IntelNODDCDriverTest, WithTheHardwareSwitchTheHardwareFormIsWrittenAndBothFailuresAnswerFalse)
{
    ASSERT_TRUE(Driver().EnableHardware3DLut(TRUE));
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "EnableHardware3DLUT"), 1u);
    EXPECT_TRUE(Driver().IsHardware3DLutEnabled());
    std::vector<BYTE> identity(Cui::kLutBytes);
    BuildHardwareIdentity3DLut(identity.data());
    // Switching the hardware form on also fills the driver's table buffer with the identity in
    // that form.
    EXPECT_EQ(Driver().LutBuffer(), identity);
    // Entry 4912 is the last of 17 * 17 * 17 = 4913. Its three channels are packed at 10 bits
    // each, so full scale is 1023 in every field.
    EXPECT_EQ(Cui::GetU32(identity.data(), 4912 * 4), 1023u | 1023u << 10 | 1023u << 20);

    ASSERT_TRUE(Driver().Set3DLut(First(), identity.data(), Cui::kLutBytes));
    EXPECT_EQ(Cui::CuiLutTable(Cui::Kind::HardwareLut), identity);
    const auto header = Cui::CuiCallsOf(46)[0].block;
    EXPECT_EQ(Cui::GetU32(header.data(), Cui::HwLutHeader::kPoints), 17u);
    EXPECT_EQ(Cui::GetU32(header.data(), Cui::HwLutHeader::kDataSize), Cui::kLutBytes);
    EXPECT_EQ(Cui::GetU32(header.data(), Cui::HwLutHeader::kMonitorId), FirstMonitorId());

    Cui::SetCuiAnswer(45, kFailed);
    EXPECT_TRUE(Driver().Set3DLut(First(), identity.data(), Cui::kLutBytes)); // a failed read still writes
    // The refused read at 45 is still in force here. Since the call above succeeded with it, the
    // refused write alone turns the answer to FALSE.
    Cui::SetCuiAnswer(46, kFailed);
    EXPECT_FALSE(Driver().Set3DLut(First(), identity.data(), Cui::kLutBytes));

    ASSERT_TRUE(Driver().EnableHardware3DLut(FALSE));
    EXPECT_FALSE(Driver().IsHardware3DLutEnabled());
}

TEST_F(IntelNODDCDriverTest, TheSoftwareSwitchWritesItsValuesAndClearsTheFeatureBitUnderBothVideoKeys)
{
    // 0x2F has bit 0x20 set and must become 0x0F. The 0x10 under the other key lacks that bit and
    // must stay as it is, which shows that only 0x20 is cleared.
    WriteDword("SYSTEM\\CurrentControlSet\\Control\\Video\\{A}\\0000", "DisplayFeatureControl", 0x2F);
    WriteDword("SYSTEM\\CurrentControlSet001\\Control\\Video\\{A}\\0001", "DisplayFeatureControl", 0x10);
    ASSERT_TRUE(Driver().EnableSoftware3DLut(0));
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "SupportedDPP"), 0u);
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "EnabledDPP"), 0u);
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "CustomLUTVersion"), 106u);
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "SupportedCustomLUT"), 1u);
    EXPECT_EQ(ReadDword("SYSTEM\\CurrentControlSet\\Control\\Video\\{A}\\0000", "DisplayFeatureControl"), 0x0Fu);
    EXPECT_EQ(ReadDword("SYSTEM\\CurrentControlSet001\\Control\\Video\\{A}\\0001", "DisplayFeatureControl"), 0x10u);
    std::vector<BYTE> identity(Cui::kLutBytes);
    BuildIdentity3DLut(identity.data());
    // Even with argument 0 the buffer is filled, here with the software identity, whose channels
    // are whole bytes up to 255 rather than 10-bit fields.
    EXPECT_EQ(Driver().LutBuffer(), identity);
    EXPECT_EQ(identity[4912 * 4], 255);
    EXPECT_EQ(identity[1 * 4], 16); // level 1 of the fastest axis

    ASSERT_TRUE(Driver().EnableSoftware3DLut(1));
    // EnabledDPP follows the argument: 0 after the first call and 1 after this one.
    EXPECT_EQ(ReadDword("SOFTWARE\\Intel\\IGFX\\DPP", "EnabledDPP"), 1u);
}

TEST_F(IntelNODDCDriverTest, CloneSetsTenTwentyFourBySevenSixtyEightOnBothDisplays)
{
    // Starts in mode 5 so that the later check for mode 3 proves a change.
    Cui::SetCuiView({.mode = 5, .firstId = 11, .secondId = 22});
    // A first byte of 1 asks for clone; the extended test sends 0 there, followed by an order
    // byte.
    ASSERT_TRUE(Driver().SetViewClone(First(), std::string(1, '\x01')));
    const auto block = Cui::CuiViewBlock();
    EXPECT_EQ(Cui::GetU32(block.data(), Cui::ViewConfigBlock::kMode), 3u);
    for (std::size_t view : {Cui::ViewConfigBlock::kFirstView, Cui::ViewConfigBlock::kSecondView}) {
        EXPECT_EQ(Cui::GetU32(block.data(), view + Cui::DisplayView::kWidth), 1024u);
        EXPECT_EQ(Cui::GetU32(block.data(), view + Cui::DisplayView::kHeight), 768u);
    }
    // The mode query must carry the ids of the view that was read, 11 and 22, and be made once.
    const auto modes = Cui::CuiCallsOf(43, Cui::Kind::ModeQuery);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(Cui::GetU32(modes[0].block.data(), Cui::ModeQueryBlock::kFirstId), 11u);
    EXPECT_EQ(Cui::GetU32(modes[0].block.data(), Cui::ModeQueryBlock::kSecondId), 22u);
}

TEST_F(IntelNODDCDriverTest, ExtendedPlacesTheDisplaysSideBySideInTheOrderAsked)
{
    const DWORD a = FirstMonitorId();
    Cui::SetCuiView({.mode = 3, .firstId = a, .secondId = 22, .firstWidth = 1920, .firstHeight = 1080,
                     .secondWidth = 1280, .secondHeight = 1024});
    const struct {
        BYTE order;
        DWORD status;
        DWORD leftId;
    } cases[] = {{1, 1, 22}, {1, 2, a}, {0, 1, 22}};
    for (const auto& c : cases) {
        // Labels a failure with order and status as one number: 11, 12 and 1 for the three rows.
        SCOPED_TRACE(static_cast<int>(c.order) * 10 + static_cast<int>(c.status));
        // The call in the previous round rewrote the view, so each round must start again from
        // mode 3 and the original sizes.
        Cui::SetCuiView({.mode = 3, .firstId = a, .secondId = 22, .firstWidth = 1920, .firstHeight = 1080,
                         .secondWidth = 1280, .secondHeight = 1024});
        Cui::SetCuiDeviceStatus(a, c.status);
        // Built from a character list because a literal that starts with a zero byte would end
        // there and give an empty string.
        ASSERT_TRUE(Driver().SetViewClone(First(), std::string{'\0', static_cast<char>(c.order)}));
        const auto block = Cui::CuiViewBlock();
        const std::size_t first = Cui::ViewConfigBlock::kFirstView, second = Cui::ViewConfigBlock::kSecondView;
        EXPECT_EQ(Cui::GetU32(block.data(), Cui::ViewConfigBlock::kMode), 5u);
        EXPECT_EQ(Cui::GetU32(block.data(), first + Cui::DisplayView::kDisplayId), c.leftId);
        const DWORD leftWidth = Cui::GetU32(block.data(), first + Cui::DisplayView::kWidth);
        EXPECT_EQ(Cui::GetU32(block.data(), first + Cui::DisplayView::kRight), leftWidth);
        EXPECT_EQ(Cui::GetU32(block.data(), second + Cui::DisplayView::kLeft), leftWidth);
        // The total is 1920 + 1280 = 3200 whichever display is on the left; with 22 on the left
        // the seam is at 1280, otherwise at 1920.
        EXPECT_EQ(Cui::GetU32(block.data(), second + Cui::DisplayView::kRight), 3200u);
        // Bottom equal to its own height means the second display starts at the top edge.
        EXPECT_EQ(Cui::GetU32(block.data(), second + Cui::DisplayView::kBottom),
                  Cui::GetU32(block.data(), second + Cui::DisplayView::kHeight));
    }
}

TEST_F(IntelNODDCDriverTest, OnOneDisplayTheSecondIsActivatedBeforeTheModeIsSet)
{
    Cui::SetCuiView({.mode = 1, .firstId = 11, .secondId = 22});
    // Two entries with different values, so the 7 and 8 checked below can only come from the entry
    // of kind 5.
    Cui::SetCuiConfigList({{3, 1, 2}, {5, 7, 8}});
    ASSERT_TRUE(Driver().SetViewClone(First(), std::string(1, '\x01')));
    const auto applied = Cui::CuiCallsOf(11);
    ASSERT_EQ(applied.size(), 1u);
    const BYTE* targets = applied[0].block.data();
    namespace Target = Cui::DisplayConfigBlock;
    EXPECT_EQ(Cui::GetU32(targets, Target::kKind), 5u);
    EXPECT_EQ(Cui::GetU32(targets, Target::kValue1), 7u);
    EXPECT_EQ(Cui::GetU32(targets, Target::kValue), 7u);
    EXPECT_EQ(Cui::GetU32(targets, Target::kTargetSize + Target::kValue), 8u);
    // The name is UTF-16 and its digit is character 11, after four characters of prefix and the
    // seven of DISPLAY; the low byte of that character is at 2 * 11.
    EXPECT_EQ(targets[Target::kDeviceName + 2 * 11], '1');
    EXPECT_EQ(targets[Target::kTargetSize + Target::kDeviceName + 2 * 11], '2');
    EXPECT_EQ(Cui::GetU32(Cui::CuiViewBlock().data(), Cui::ViewConfigBlock::kMode), 3u);

    // No entry of kind 5, or a count past the list: nothing is activated.
    Cui::SetCuiView({.mode = 1, .firstId = 11, .secondId = 22});
    Cui::SetCuiConfigList({{3, 1, 2}}, 5000);
    EXPECT_FALSE(Driver().SetViewClone(First(), std::string(1, '\x01')));
    // Still the single call made by the successful request above.
    EXPECT_EQ(Cui::CuiCallsOf(11).size(), 1u);
}

TEST_F(IntelNODDCDriverTest, TheViewQueryNamesTheFirstDisplayAndWithoutTheObjectEverythingFails)
{
    std::string text;
    ASSERT_TRUE(Driver().GetViewClone(First(), &text));
    const auto queries = Cui::CuiCallsOf(4, Cui::Kind::ViewQuery);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(Cui::GetU32(queries[0].block.data(), 0), 120u);
    // Twelve UTF-16 units follow the leading DWORD. The name is spelled Display1 here, not
    // DISPLAY1 as in FirstMonitorId, and the comparison is case sensitive.
    const std::u16string name(reinterpret_cast<const char16_t*>(queries[0].block.data() + 4), 12);
    EXPECT_EQ(name, u"\\\\.\\Display1");
    Cui::SetCuiAnswer(4, kFailed);
    EXPECT_FALSE(Driver().GetViewClone(First(), &text));

    // The driver object lives on without its library, so the calls below must come back with FALSE
    // rather than reach an entry that is gone.
    ASSERT_TRUE(Driver().UnloadLib());
    // One buffer of table size is used for several calls; each length passed is one the loaded
    // driver accepts, so the missing library is the reason for the failures.
    std::vector<BYTE> buffer(Cui::kLutBytes);
    EXPECT_FALSE(Driver().GetViewClone(First(), &text));
    EXPECT_FALSE(Driver().SetViewClone(First(), "\x01"));
    EXPECT_FALSE(Driver().SetDisplayGamma(First(), buffer.data(), 1556));
    EXPECT_FALSE(Driver().Set3DLut(First(), buffer.data(), Cui::kLutBytes));
    EXPECT_FALSE(Driver().GetDisplayColor(First(), buffer.data(), 24));
    BYTE packet[] = {0x51, 0x82, 0x01, 0x10};
    EXPECT_FALSE(Driver().SendCommand(First(), packet, sizeof packet));
    EXPECT_FALSE(Driver().GetData(First(), packet, sizeof packet));
}

} // namespace
} // namespace CuiTesting
