/*
 * Pins down how ProcessingPermissions compares, counts and converts its four answers. The
 * out-of-country answer is the odd one out: it takes part in the text views and in cloning, but
 * not in equality, the bits or ProcessData.
 */
#include "NorvikConsentManager/ProcessingPermissions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace NorvikConsentManager {
namespace {

using V = ProcessingPermissionValue;

ProcessingPermissions Make(V marketing, V support, V product, V outside = V::Unknown)
{
    ProcessingPermissions p;
    p.Marketing = marketing;
    p.Support = support;
    p.ProductEnhancement = product;
    p.TransferOutOfCountry = outside;
    return p;
}

TEST(ProcessingPermissionsTest, EqualityIgnoresTheOutOfCountryAnswerAndNullIsUnequal)
{
    auto a = Make(V::Accepted, V::Rejected, V::Unknown, V::Accepted);
    // Differs from a only in the out-of-country answer, while c differs in marketing.
    auto b = Make(V::Accepted, V::Rejected, V::Unknown, V::Rejected);
    auto c = Make(V::Rejected, V::Rejected, V::Unknown, V::Accepted);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(ProcessingPermissionsTest, BitsAndProcessDataCountOnlyAcceptedOfTheFirstThree)
{
    struct Case {
        ProcessingPermissions permissions;
        int bits;
    };
    // Marketing weighs 1, support 2 and product enhancement 4, so accepting the first and third
    // gives 1 + 4 = 5. The third case accepts only the out-of-country transfer and still gives 0.
    const Case cases[] = {{Make(V::Accepted, V::Rejected, V::Accepted), 5},
                          {Make(V::Unknown, V::Accepted, V::Unknown), 2},
                          {Make(V::Rejected, V::Rejected, V::Rejected, V::Accepted), 0},
                          {Make(V::Unknown, V::Unknown, V::Unknown), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.permissions.GetBits(), c.bits);
        EXPECT_EQ(c.permissions.ProcessData(), c.bits != 0);
    }
}

TEST(ProcessingPermissionsTest, TextViewsTakeTheThreeNamesInAnyCaseAndRefuseOthers)
{
    ProcessingPermissions p;
    p.SetMarketingString("aCCEPTED");
    p.SetTransferOutOfCountryString("rejected");
    EXPECT_EQ(p.MarketingString(), "Accepted");
    EXPECT_EQ(p.TransferOutOfCountryString(), "Rejected");
    EXPECT_EQ(p.SupportString(), "Unknown");
    EXPECT_THROW(p.SetSupportString("Yes"), std::invalid_argument);
    EXPECT_THROW(p.SetProductEnhancementString(""), std::invalid_argument);
    // The field is checked directly because Equals would not notice a clone that lost it.
    EXPECT_EQ(p.Clone().TransferOutOfCountry, V::Rejected);
}

} // namespace
} // namespace NorvikConsentManager
