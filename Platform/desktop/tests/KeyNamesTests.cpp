/*
 * Tests the mapping between virtual keys and scan codes, and the key names looked up from the
 * lParam of a key message.
 */
#include "Platform/desktop/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

std::u16string NameOf(LONG lParam, int size = 120)
{
    // The buffer starts full of '#', so the zero checked at the returned count must have been
    // written by the call, even when the name is empty.
    std::u16string buffer(static_cast<std::size_t>(size), u'#');
    const int count = GetKeyNameTextW(lParam, buffer.data(), size);
    EXPECT_EQ(buffer[static_cast<std::size_t>(count)], 0);
    return buffer.substr(0, static_cast<std::size_t>(count));
}

TEST(KeyNamesTest, VirtualKeysGiveScanCodesAndScanCodesTheirNames)
{
    struct Case {
        UINT virtualKey;
        UINT scanCode;
        bool extended;
        std::u16string name;
    };
    const Case cases[] = {
        {0x24, 0x47, true, u"Home"},   {0x24, 0x47, false, u"Num 7"}, {0x41, 0x1E, false, u"A"},
        {0x7B, 0x58, false, u"F12"},   {0x6F, 0x35, true, u"Num /"},  {0x90, 0x45, true, u"Num Lock"},
        {0x2E, 0x53, true, u"Delete"}, {0x31, 0x02, false, u"1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapVirtualKeyW(c.virtualKey, MAPVK_VK_TO_VSC), c.scanCode) << c.virtualKey;
        // The scan code sits in bits 16 to 23 and the extended flag in bit 24. Home is 0x47 with
        // the flag, so 0x147 shifted to 0x01470000; without the flag the same code is "Num 7".
        const LONG lParam = static_cast<LONG>((c.scanCode | (c.extended ? 0x100u : 0u)) << 16);
        EXPECT_EQ(NameOf(lParam), c.name) << c.virtualKey;
    }
    EXPECT_EQ(MapVirtualKeyW(0x1E, MAPVK_VSC_TO_VK), 0x41u);
}

TEST(KeyNamesTest, UnknownKeysAndSmallBuffersGiveLittleOrNothing)
{
    EXPECT_EQ(MapVirtualKeyW(0xFF, MAPVK_VK_TO_VSC), 0u);
    // 7 is not a known mapping type, so even a valid key gives 0.
    EXPECT_EQ(MapVirtualKeyW(0x41, 7), 0u);
    EXPECT_EQ(NameOf(0x7F << 16), u"");
    // Room for three characters holds two letters of "Home" and the closing zero.
    EXPECT_EQ(NameOf(0x147 << 16, 3), u"Ho");
    EXPECT_EQ(GetKeyNameTextW(0x47 << 16, nullptr, 10), 0);
}

} // namespace
} // namespace Platform
