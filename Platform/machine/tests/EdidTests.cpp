/*
 * Checks that the EDID builder and reader agree: identity fields go into BuildEdid, and
 * ReadEdidIdentity must give them back from the finished block. The parameterised cases cover an
 * ordinary panel, the highest ids, a cut name and an empty one. A second test spoils a good block
 * in three ways and expects both the validity check and the reader to refuse each copy.
 */
#include "Platform/machine/Edid.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

struct EdidCase {
    std::string name;
    EdidFields fields;
    // Kept apart from fields.model because a long name comes back shorter than it went in.
    std::string expectedModel;
};

class EdidBuildTest : public ::testing::TestWithParam<EdidCase> {};

TEST_P(EdidBuildTest, BuildsAValidBlockThatReadsBack)
{
    const EdidCase& c = GetParam();
    const auto edid = BuildEdid(c.fields);
    ASSERT_EQ(edid.size(), kEdidBlockSize);
    EXPECT_TRUE(IsValidEdidBlock(edid));
    // Bytes 18 and 19 hold the EDID version and revision, here 1.4.
    EXPECT_EQ(edid[18], 1);
    EXPECT_EQ(edid[19], 4);

    const auto id = ReadEdidIdentity(edid);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->pnpId, c.fields.pnpId);
    EXPECT_EQ(id->productCode, c.fields.productCode);
    EXPECT_EQ(id->serialNumber, c.fields.serialNumber);
    EXPECT_EQ(id->model, c.expectedModel);
    EXPECT_EQ(id->widthPx, c.fields.widthPx);
    EXPECT_EQ(id->heightPx, c.fields.heightPx);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, EdidBuildTest,
    ::testing::Values(EdidCase{"Panel", {"NVK", 0x4E21, 0, "NVK Panel 14", 1920, 1200, 60, 30, 19}, "NVK Panel 14"},
                      EdidCase{"HighestIds", {"ZZZ", 0xFFFF, 0xFFFFFFFFu, "Q27q", 3840, 2160, 144, 60, 34}, "Q27q"},
                      // The name descriptor holds 13 characters: a longer model is cut.
                      EdidCase{"LongModelCut", {"ABC", 1, 7, "A very long monitor model", 2560, 1440, 60, 60, 34}, "A very long m"},
                      EdidCase{"NoModel", {"NVK", 0x0102, 42, "", 1366, 768, 60, 30, 17}, ""}),
    [](const auto& info) { return info.param.name; });

TEST(EdidTest, ABlockWithAWrongChecksumOrHeaderOrShortLengthIsNotValid)
{
    auto edid = BuildEdid(EdidFields{});
    ASSERT_TRUE(IsValidEdidBlock(edid));

    // Byte 127 is the checksum; flipping its lowest bit moves the block's sum off a multiple of
    // 256.
    auto badSum = edid;
    badSum[127] ^= 0x01;
    auto badHeader = edid;
    badHeader[0] = 0x01;
    badHeader[127] = static_cast<std::uint8_t>(badHeader[127] - 1); // sum still 0, header wrong
    auto shortBlock = edid;
    shortBlock.pop_back();

    for (const auto& block : {badSum, badHeader, shortBlock}) {
        EXPECT_FALSE(IsValidEdidBlock(block));
        EXPECT_FALSE(ReadEdidIdentity(block));
    }
}

} // namespace
} // namespace Platform
