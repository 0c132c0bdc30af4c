/*
 * Fixes the JSON texts exchanged on the service route. The builders are compared as whole strings,
 * so member order, spacing and escaping are part of the contract. The readers return a value for a
 * well-formed reply and an empty result for anything else, without raising an error.
 */
#include "Telmora/messages/ServiceRouteMessages.h"

#include <gtest/gtest.h>

namespace Telmora {
namespace {

TEST(ServiceRouteMessages, SessionObjectLeavesAnEmptyUserIdOut)
{
    EXPECT_EQ(SessionObjectMessage({"App", "1.0", "u-1"}),
              R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":"u-1"}})");
    // An empty user id drops the member altogether instead of sending it as an empty string.
    EXPECT_EQ(SessionObjectMessage({"App", "1.0", ""}), R"({"app_session":{"app_name":"App","app_version":"1.0"}})");
    EXPECT_EQ(SessionObjectMessage({"A\"pp", "1\\0", ""}),
              R"({"app_session":{"app_name":"A\"pp","app_version":"1\\0"}})");
}

TEST(ServiceRouteMessages, SessionReplyNeedsAllThreeStrings)
{
    const auto read = ReadSessionObject(R"({"app_session":{"app_name":"A","app_version":"2","user_id":"u"}})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->AppName, "A");
    EXPECT_EQ(read->UserId, "u");
    // The first text lacks user_id, so a message built for an empty user id could not be read back
    // as a reply. The second has a number where a string is needed, and the rest have the wrong
    // shape or are no JSON.
    for (const char* bad : {R"({"app_session":{"app_name":"A","app_version":"2"}})",
                            R"({"app_session":{"app_name":"A","app_version":2,"user_id":"u"}})",
                            R"({"app_session":"x"})", "", "not json", "[]"})
        EXPECT_FALSE(ReadSessionObject(bad)) << bad;
}

TEST(ServiceRouteMessages, PermissionAndDataClassMessagesKeepTheirMemberOrder)
{
    const PermissionTexts permissions{"Accepted", "Rejected", "Unknown", "Accepted"};
    // The same object is nested in the consent message below, ahead of consent_source.
    EXPECT_EQ(PermissionsObject(permissions),
              R"({"marketing":"Accepted","support":"Rejected","product_enhancement":"Unknown",)"
              R"("transfer_out_of_country":"Accepted"})");
    EXPECT_EQ(SetConsentServiceMessage(permissions, "App"),
              R"({"processing_permissions":{"marketing":"Accepted","support":"Rejected",)"
              R"("product_enhancement":"Unknown","transfer_out_of_country":"Accepted"},"consent_source":"App"})");
    EXPECT_EQ(RegisterDataClassServiceMessage("Norvik Ampora", "10.42"),
              R"({"data_class":{"name":"Norvik Ampora","id":"10.42"}})");
    EXPECT_EQ(EmptyServiceMessage(), "{}");
}

TEST(ServiceRouteMessages, VersionProbeReply)
{
    // The version comes back as text with its four pieces untouched. It must be a string inside
    // result; a number, a bare version or a getVersion at the top level is refused.
    EXPECT_EQ(ReadServiceVersion(R"({"result":{"getVersion":"1.48.0.0"}})"), "1.48.0.0");
    for (const char* bad : {R"({"result":{"getVersion":1}})", R"({"result":"1.48"})", R"({"getVersion":"1.48"})",
                            "1.48", ""})
        EXPECT_FALSE(ReadServiceVersion(bad)) << bad;
}

} // namespace
} // namespace Telmora
