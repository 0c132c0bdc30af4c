/*
 * Checks the fixed byte layout of _SETTING and the helpers that fill and read its 300-unit text
 * fields. The first test sends a record through a raw byte array and compares the copy and single
 * bytes; the second covers cutting, zero filling and a field without a terminator.
 */
#include "Vistrel/core/features/IAppSync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Lumira {
namespace {

using AppSync::_SETTING;

TEST(AppSyncSettingTest, ARecordKeepsEveryFieldThroughAnArray)
{
    _SETTING setting;
    setting.id = 7;
    setting.noPoll = 1;
    // 299 units is the longest text that still leaves the last of the 300 units for the NUL.
    const std::u16string full(299, u'p');
    AppSync::SetFieldText(setting.preset, full);
    AppSync::SetFieldText(setting.path, u"c:\\apps\\x.exe");
    AppSync::SetFieldText(setting.displayName, u"X");
    EXPECT_EQ(setting.preset[298], u'p');
    EXPECT_EQ(setting.preset[299], u'\0');

    std::vector<unsigned char> bytes(2 * sizeof(_SETTING));
    std::memcpy(bytes.data() + sizeof(_SETTING), &setting, sizeof setting);
    _SETTING back;
    std::memcpy(&back, bytes.data() + sizeof(_SETTING), sizeof back);
    EXPECT_EQ(back.size, 1812);
    EXPECT_EQ(back.id, 7);
    EXPECT_EQ(back.noPoll, 1);
    EXPECT_EQ(AppSync::FieldText(back.preset), full);
    EXPECT_EQ(AppSync::FieldText(back.path), u"c:\\apps\\x.exe");
    EXPECT_EQ(AppSync::FieldText(back.displayName), u"X");
    // Little-endian fields at their offsets.
    const unsigned char* raw = bytes.data() + sizeof(_SETTING);
    // 1812 is 0x0714, stored low byte first: 12 bytes ahead of three 600-byte texts, which puts
    // path at 612 and displayName at 1212.
    EXPECT_EQ(raw[0], 0x14);
    EXPECT_EQ(raw[1], 0x07);
    EXPECT_EQ(raw[4], 7);
    EXPECT_EQ(raw[8], 1);
    EXPECT_EQ(raw[612], 'c');
    EXPECT_EQ(raw[1212], 'X');
}

TEST(AppSyncSettingTest, LongTextsAreCutOutsideAPairAndTheRestIsZero)
{
    _SETTING setting;
    std::fill(std::begin(setting.path), std::end(setting.path), u'z');
    AppSync::SetFieldText(setting.path, u"short");
    EXPECT_TRUE(std::all_of(setting.path + 5, setting.path + 300, [](char16_t unit) { return unit == 0; }));

    // The emoji is a surrogate pair at units 298 and 299. Only 299 units fit before the NUL, so
    // its first half must go too.
    std::u16string pairAtTheCut(298, u'a');
    pairAtTheCut += u"\U0001F600tail";
    AppSync::SetFieldText(setting.displayName, pairAtTheCut);
    EXPECT_EQ(AppSync::FieldText(setting.displayName), std::u16string(298, u'a'));

    // A field without its NUL is read to its end, never past it.
    std::fill(std::begin(setting.preset), std::end(setting.preset), u'q');
    EXPECT_EQ(AppSync::FieldText(setting.preset).size(), 300u);
}

} // namespace
} // namespace Lumira
