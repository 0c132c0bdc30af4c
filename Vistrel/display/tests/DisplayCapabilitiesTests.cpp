/*
 * Checks how a display's capability text is stored, parsed, read again from the monitor and
 * exchanged with the registry. A test plants a text, in the display's cache record, in the
 * registry or in the simulated monitor, and then asks which codes and values the display lists.
 * The fixture first marks record 1 as a speaking display in a valid cache, and several tests
 * change or read that record directly to set up or confirm a result. Clearing the cache in the
 * middle of a test therefore has to be followed by setting it valid again.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/display/Capstring.h"

#include <gtest/gtest.h>

#include <vector>

namespace DisplayTesting {
namespace {

using namespace DisplayCache;

class DisplayCapabilitiesTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        display_ = ExternalDisplay(&driver_, 1);
        MarkSpeaking(1);
        WriteU32(Record(1), kPort, 0x10001);
        GetDisplayCache()->SetValid(true);
    }

    // The length counts the terminator, so an empty text is handed over with length 1, not 0. A
    // failed assertion ends only this helper, and the calling test runs on.
    void Use(const std::string& text)
    {
        ASSERT_TRUE(display_->SetCapabilityString(text.c_str(), static_cast<DWORD>(text.size() + 1)));
    }

    // Changes what the simulated monitor holds, not the cached text; Use sets the cached one.
    static void MonitorSays(const std::string& text)
    {
        ASSERT_TRUE(Platform::UpdateCurrentMachine(
            [&](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.capabilities = text; }));
    }

    static void MonitorIsSilent()
    {
        ASSERT_TRUE(Platform::UpdateCurrentMachine(
            [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.noReply = true; }));
    }

    // Gives a missing key and a missing value different markers, so a failed comparison tells
    // which of the two was absent.
    static std::string ValueAt(const std::string& subKey, const std::string& name)
    {
        HKEY key = nullptr;
        if (Platform::RegOpenKeyEx(HKEY_CURRENT_USER, subKey, &key) != ERROR_SUCCESS) {
            return "<no key>";
        }
        // Zero-filled, so a value stored without a terminator still ends properly if it is shorter
        // than the buffer.
        char text[2048] = {};
        DWORD size = sizeof text;
        DWORD type = 0;
        const LSTATUS status = Platform::RegQueryValueExA(key, name, &type, reinterpret_cast<BYTE*>(text), &size);
        Platform::RegCloseKey(key);
        return status == ERROR_SUCCESS ? std::string(text) : "<no value>";
    }

    // Declared before the display that is given its address, because members are destroyed in
    // reverse order.
    BusDriver driver_;
    std::shared_ptr<FakeDisplay> display_;
};

TEST_F(DisplayCapabilitiesTest, AnEmptyTextListsOnePlainCodeZeroAndSupportsNothing)
{
    Use("");
    EXPECT_EQ(display_->GetContinuousCount(), 1u);
    // Starts at a value other than the expected 0, so the check passes only if the call writes it.
    DWORD code = 9;
    ASSERT_TRUE(display_->GetContinuousCode(0, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(display_->GetDiscreteCount(), 0u);
    EXPECT_FALSE(display_->CapsIsCapSupported(0x10));
}

TEST_F(DisplayCapabilitiesTest, ListedCodesAndTheirValues)
{
    Use("(prot(monitor)vcp(10 14(05 06 08)))");
    EXPECT_TRUE(display_->CapsIsCapSupported(0x10));
    EXPECT_TRUE(display_->CapsIsCapSupported(0x14));
    EXPECT_FALSE(display_->CapsIsCapSupported(0x12));
    EXPECT_FALSE(display_->CapsIsCapSupported(0)); // no code 00 listed

    // Filled with -1 so that the zeros after the third value are shown to be written by the call.
    std::vector<std::int32_t> values(32, -1);
    // 32 values of four bytes each.
    DWORD size = 128;
    ASSERT_TRUE(display_->GetDiscreteValues(0x14, values.data(), &size));
    std::vector<std::int32_t> expected(32, 0);
    expected[0] = 5;
    expected[1] = 6;
    expected[2] = 8;
    EXPECT_EQ(values, expected);
    // 0x10 is listed without a bracketed group, so it has no values to give.
    EXPECT_FALSE(display_->GetDiscreteValues(0x10, values.data(), &size));
    size = 31;
    EXPECT_FALSE(display_->GetDiscreteValues(0x14, values.data(), &size));

    // One code each: 0x14 has a value group and counts as discrete, while 0x10 stands alone and
    // counts as continuous.
    EXPECT_EQ(display_->GetDiscreteCount(), 1u);
    EXPECT_EQ(display_->GetContinuousCount(), 1u);
    DWORD code = 0;
    size = 128;
    ASSERT_TRUE(display_->GetDiscreteEntry(0, &code, values.data(), &size));
    EXPECT_EQ(code, 0x14u);
    EXPECT_EQ(values, expected);
}

TEST_F(DisplayCapabilitiesTest, CodeZeroIsAnsweredForEachDisplaysOwnText)
{
    auto other = ExternalDisplay(&driver_, 2);
    MarkSpeaking(2);
    Use("(vcp(00 10))");
    const std::string plain = "(vcp(10))";
    ASSERT_TRUE(other->SetCapabilityString(plain.c_str(), static_cast<DWORD>(plain.size() + 1)));
    // Either order: one monitor listing 00 says nothing of the other.
    EXPECT_TRUE(display_->CapsIsCapSupported(0));
    EXPECT_FALSE(other->CapsIsCapSupported(0));
    EXPECT_TRUE(display_->CapsIsCapSupported(0));
}

TEST_F(DisplayCapabilitiesTest, AStringThatWasNotStoredIsNotReportedAsSet)
{
    // A null text is refused even though the length claims four bytes.
    EXPECT_FALSE(display_->SetCapabilityString(nullptr, 4));
    auto unrecorded = ExternalDisplay(&driver_, 1);
    unrecorded->SetDisplayIndex(kRecordCount); // past the cache's records
    const std::string text = "(vcp(10))";
    EXPECT_FALSE(unrecorded->SetCapabilityString(text.c_str(), static_cast<DWORD>(text.size() + 1)));

    HKEY key = nullptr;
    ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Caps", &key), ERROR_SUCCESS);
    ASSERT_EQ(Platform::RegSetValueEx(key, "caps", REG_BINARY, reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    // Both loads use the same key and value, so the first can only fail for want of a record to
    // keep the text in.
    EXPECT_FALSE(unrecorded->LoadCapabilityStringFromRegistry(key, "caps"));
    EXPECT_TRUE(display_->LoadCapabilityStringFromRegistry(key, "caps"));
    Platform::RegCloseKey(key);
}

TEST_F(DisplayCapabilitiesTest, AnIndexPastTheListsAnswersZero)
{
    Use("(vcp(10 14(05)))");
    std::vector<std::int32_t> values(32, 0);
    // Each list has just one entry, at index 0. Cut to a byte, 256 would become 0 and find that
    // entry; 0xFFFFFFFF would be -1 as a signed number and slip under a signed upper bound.
    for (DWORD index : {255u, 256u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        DWORD code = 7;
        DWORD size = 128;
        EXPECT_FALSE(display_->GetDiscreteEntry(index, &code, values.data(), &size));
        EXPECT_FALSE(display_->GetContinuousCode(index, &code));
        EXPECT_EQ(code, 7u);
    }
}

TEST_F(DisplayCapabilitiesTest, AfterAReReadNothingIsSupportedUntilTheTextIsParsedAgain)
{
    // Monitor and cache hold the same text, so the loss of support seen below cannot come from a
    // change of text.
    MonitorSays("(vcp(10 12))");
    Use("(vcp(10 12))");
    ASSERT_TRUE(display_->CapsIsCapSupported(0x10));
    // With the flag cleared, the next GetCapabilityString asks the monitor again. That brings the
    // text back but not the parsed codes, which return only with ParseCapabilityString.
    Record(1)[kCapsCached] = 0;
    char text[1024] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(display_->GetCapabilityString(text, &size));
    EXPECT_STREQ(text, "(vcp(10 12))");
    EXPECT_FALSE(display_->CapsIsCapSupported(0x10));
    EXPECT_FALSE(display_->CapsIsCapSupported(0x12));
    ASSERT_TRUE(display_->ParseCapabilityString());
    EXPECT_TRUE(display_->CapsIsCapSupported(0x10));
}

TEST_F(DisplayCapabilitiesTest, ASilentMonitorLeavesTheReadFlagClearAndWritesNoRegistryValue)
{
    MonitorIsSilent();
    char text[1024] = {};
    DWORD size = sizeof text;
    EXPECT_FALSE(display_->GetCapabilityString(text, &size));
    EXPECT_EQ(Record(1)[kCapsCached], 0);
    DWORD subKeySize = 64;
    EXPECT_FALSE(display_->SaveCapabilityStringToRegistry("Software\\Caps", &subKeySize, "external"));
    // The marker for a missing key shows that the failed save did not even create the key.
    EXPECT_EQ(ValueAt("Software\\Caps", "external"), "<no key>");
}

TEST_F(DisplayCapabilitiesTest, SavedTextsLoadBackAndALongValueIsCutToWhatIsKept)
{
    const std::string caps = Platform::CurrentMachine()->FindMonitor("external")->ddc.capabilities;
    DWORD subKeySize = 64;
    ASSERT_TRUE(display_->SaveCapabilityStringToRegistry("Software\\Caps", &subKeySize, "external"));
    EXPECT_EQ(ValueAt("Software\\Caps", "external"), caps);

    // Empties the record, so that the text found after the load must have come from the registry.
    GetDisplayCache()->Clear();
    GetDisplayCache()->SetValid(true);
    HKEY key = nullptr;
    ASSERT_EQ(Platform::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Caps", &key), ERROR_SUCCESS);
    ASSERT_TRUE(display_->LoadCapabilityStringFromRegistry(key, "external"));
    EXPECT_EQ(ReadText(Record(1), kCapsString), caps);
    EXPECT_TRUE(display_->CapsIsCapSupported(0x60));

    // 2000 bytes and no terminator: the length claims no more than the 1024 bytes kept.
    const std::vector<BYTE> longValue(2000, 'A');
    ASSERT_EQ(Platform::RegSetValueEx(key, "long", REG_BINARY, longValue.data(), 2000), ERROR_SUCCESS);
    ASSERT_TRUE(display_->LoadCapabilityStringFromRegistry(key, "long"));
    // The kept length is 1024, but the last of those bytes is the terminator, which leaves 1023
    // characters of the 2000 stored.
    EXPECT_EQ(ReadU32(Record(1), kCapsLength), 1024u);
    EXPECT_EQ(ReadText(Record(1), kCapsString), std::string(1023, 'A'));

    // Five bytes without a terminator end at their length.
    ASSERT_EQ(Platform::RegSetValueEx(key, "short", REG_BINARY, reinterpret_cast<const BYTE*>("(vcp"), 4), ERROR_SUCCESS);
    ASSERT_TRUE(display_->LoadCapabilityStringFromRegistry(key, "short"));
    EXPECT_EQ(ReadText(Record(1), kCapsString), "(vcp");
    EXPECT_FALSE(display_->LoadCapabilityStringFromRegistry(key, "missing"));
    Platform::RegCloseKey(key);
}

TEST_F(DisplayCapabilitiesTest, TheMonitorApiTextIsBoundedByTheCallersBuffer)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    const std::string caps = Platform::CurrentMachine()->FindMonitor("external")->ddc.capabilities;
    char text[1024] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(display_->GetCapabilityStringFromMonitorApi(text, &size));
    EXPECT_EQ(std::string(text), caps);
    // The size comes back as the number of characters, without a terminator.
    EXPECT_EQ(size, caps.size());
    char small[8];
    std::fill(std::begin(small), std::end(small), 'x');
    size = 4;
    // A buffer of four bytes gets the first four characters and no terminator, and the call still
    // succeeds. The four bytes beyond the stated size keep their 'x', so a caller must go by the
    // size and not look for a zero.
    ASSERT_TRUE(display_->GetCapabilityStringFromMonitorApi(small, &size));
    EXPECT_EQ(std::string(small, 8), caps.substr(0, 4) + "xxxx");
}

} // namespace
} // namespace DisplayTesting
