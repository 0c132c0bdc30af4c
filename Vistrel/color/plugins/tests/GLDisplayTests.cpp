/*
 * Drives an NVidiaDisplay wrapper around a fake display and checks how the wrapper moves EDID
 * bytes, names and capability text between its caller and that display. An EDID read ends in
 * EdidDriver, which reports whatever size the test picked. The display key comes from the EDID
 * bytes NamedDisplay keeps itself, and a colour-space choice ends in its selected field. The tests
 * set up the fakes first, call the wrapper, then compare what it returned or what the fake
 * recorded.
 */
#include "Vistrel/color/plugins/GLDisplay.h"

#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using DisplayTesting::BusDriver;
using DisplayTesting::FakeDisplay;

// A driver whose EDID read produces `edidBytes` bytes.
class EdidDriver : public BusDriver {
public:
    DWORD edidBytes = 128;
    // Writing stops at the caller's room, yet the reported length is the full edidBytes, so the
    // answer can claim more than was stored.
    BOOL GetEdidData(CDisplay*, BYTE* buffer, DWORD* length) override
    {
        for (DWORD i = 0; i < edidBytes && i < *length; ++i) {
            buffer[i] = static_cast<BYTE>(i);
        }
        *length = edidBytes;
        return TRUE;
    }
};

// A display with an EDID of its own and the colour-space name it was given.
class NamedDisplay : public FakeDisplay {
public:
    // Bytes 8 and 9 pack three five-bit letters: 0x4C83 holds 19, 4 and 3, which are S, D and C.
    // Bytes 10 and 11 are the product code, low byte first: 0x416C.
    NamedDisplay() : FakeDisplay(kKindNvidia, 0x10001) { edid_[8] = 0x4C, edid_[9] = 0x83, edid_[10] = 0x6C, edid_[11] = 0x41; }
    void SetName(const std::string& name)
    {
        // Offset 54 is the first descriptor; tag 0xFC makes it the monitor name, with 13 bytes of
        // text from offset 5, padded with spaces.
        BYTE* d = edid_.data() + 54;
        d[3] = 0xFC;
        std::memset(d + 5, ' ', 13);
        std::memcpy(d + 5, name.data(), std::min<std::size_t>(name.size(), 13));
    }
    BOOL SetColorModeGamut(const std::string& name) override
    {
        selected = name;
        return TRUE;
    }
    std::string selected;

protected:
    const BYTE* StoredEdid() const override { return edid_.data(); }

private:
    std::array<BYTE, 128> edid_{};
};

class GLDisplayTest : public DisplayTesting::DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        display_->SetDriver(&driver_);
    }
    // Declared ahead of display_, which is given its address, so it is destroyed after the
    // display.
    EdidDriver driver_;
    std::shared_ptr<NamedDisplay> display_ = std::make_shared<NamedDisplay>();
    NVidiaDisplay wrapper_{display_};
};

TEST_F(GLDisplayTest, TheEdidIsCopiedWhenTheCallersRoomHoldsWhatWasProduced)
{
    // 128 bytes into 200 succeed with a count of 128, and 0 into 16 succeed with a count of 0.
    // When 256 meet room for 128, the 0xAA filling must come back as zeros.
    const struct {
        DWORD produced;
        DWORD capacity;
        bool copied;
    } cases[] = {{128, 128, true}, {128, 200, true}, {256, 256, true}, {256, 128, false}, {0, 16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.produced << " into " << c.capacity);
        driver_.edidBytes = c.produced;
        std::vector<BYTE> buffer(c.capacity, 0xAA);
        DWORD count = c.capacity;
        EXPECT_EQ(wrapper_.GetEdid(buffer.data(), &count) != 0, c.copied);
        if (c.copied) {
            EXPECT_EQ(count, c.produced);
            for (DWORD i = 0; i < c.produced; ++i) {
                ASSERT_EQ(buffer[i], static_cast<BYTE>(i));
            }
        } else {
            EXPECT_EQ(buffer, std::vector<BYTE>(c.capacity, 0));
        }
    }
}

TEST_F(GLDisplayTest, TheDisplayKeyJoinsPnpIdAndMonitorNameWideningBytesAsSigned)
{
    std::u16string key;
    wrapper_.GetDisplayKey(key);
    EXPECT_EQ(key, u"SDC416C_");
    display_->SetName("Pa\xE9nel\n");
    wrapper_.GetDisplayKey(key);
    // As a signed byte 0xE9 is -23, so widening gives 0xFFE9, not 0x00E9. The newline ends the
    // name and stays out of the key.
    EXPECT_EQ(key, std::u16string(u"SDC416C_Pa") + char16_t(0xFFE9) + u"nel");
}

TEST_F(GLDisplayTest, AColourSpaceIndexIsNotFoundBeforeTheColourDataIsReady)
{
    EXPECT_EQ(wrapper_.FindColorSpaceIndex("sRGB"), GLDisplay::kNotFound);
}

TEST_F(GLDisplayTest, TextsLongerThanTheFixedBuffersAreCutNotReadPast)
{
    wrapper_.SelectColorSpace(std::string(500, 'n'));
    EXPECT_EQ(display_->selected, std::string(199, 'n'));
    wrapper_.SelectColorSpace("Web(sRGB)");
    EXPECT_EQ(display_->selected, "Web(sRGB)");

    // Only the first 2048 bytes of a longer text are handed on.
    const std::string caps = "(prot(monitor)type(lcd)vcp(10 12))" + std::string(6000, ' ');
    display_->SetDisplayIndex(0);
    static_cast<void>(wrapper_.SetCapabilityString(caps.data(), static_cast<DWORD>(caps.size())));
    std::string stored;
    static_cast<void>(wrapper_.GetCapabilityString(stored));
    EXPECT_EQ(stored.rfind("(prot(monitor)type(lcd)vcp(10 12))", 0), 0u) << stored.substr(0, 40);
    EXPECT_LE(stored.size(), GLDisplay::kCapabilitySize);
    EXPECT_FALSE(wrapper_.SetCapabilityString(nullptr, 10));
}

TEST_F(GLDisplayTest, TheWrapperReportsItsDisplaysFamilyAndIdentity)
{
    EXPECT_EQ(wrapper_.GetVendorKind(), kKindNvidia);
    std::string name;
    EXPECT_TRUE(wrapper_.GetDriverApiName(name));
    EXPECT_EQ(name, "BUS");
    EXPECT_EQ(wrapper_.ReservedA(), FALSE);
    DWORD count = 99;
    // A refusal passes if it zeroes the count; one that leaves 99 in place fails.
    EXPECT_TRUE(wrapper_.GetColorSpaceCount(&count) || count == 0);
}

} // namespace
} // namespace Lumira
