/*
 * Reads the package's family name and version while test hooks replace, reset or remove the
 * identity behind them. The identity is shared state, so a change made through a hook shows in the
 * next static read.
 */
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class PackageIdentityTests : public Testing::PlatformTest {};

TEST_F(PackageIdentityTests, DefaultIdentityIsAmporasPackage)
{
    EXPECT_TRUE(PackageIdentity::HasIdentity());
    EXPECT_EQ(PackageIdentity::FamilyName(), "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
}

TEST_F(PackageIdentityTests, FamilyNameAndVersionCanBeSet)
{
    SetPackageFamilyNameForTest("Other.Package_abc");
    // 65535 is the largest value that fits in 16 bits, so this part must not be cut short or turn
    // negative.
    SetPackageVersionForTest({10, 0, 65535, 7});
    EXPECT_EQ(PackageIdentity::FamilyName(), "Other.Package_abc");
    EXPECT_EQ(PackageIdentity::Version(), (PackageVersion{10, 0, 65535, 7}));

    ResetPackageIdentityForTest();
    EXPECT_EQ(PackageIdentity::FamilyName(), DefaultPackageFamilyName);
    EXPECT_EQ(PackageIdentity::Version(), PackageVersion{});
}

TEST_F(PackageIdentityTests, ReadsFailWithoutIdentity)
{
    RemovePackageIdentityForTest();
    EXPECT_FALSE(PackageIdentity::HasIdentity());
    try {
        (void)PackageIdentity::FamilyName();
        FAIL() << "no identity must not give a family name";
    } catch (const HResultError& error) {
        // HRESULT is signed; the cast lets the code be compared with an unsigned literal.
        EXPECT_EQ(static_cast<std::uint32_t>(error.Code()), 0x80073D54u);
    }
    EXPECT_THROW((void)PackageIdentity::Version(), HResultError);

    // Setting a family name is enough to bring a removed identity back.
    SetPackageFamilyNameForTest("Back.Again_1");
    EXPECT_TRUE(PackageIdentity::HasIdentity());
}

} // namespace
} // namespace Platform
