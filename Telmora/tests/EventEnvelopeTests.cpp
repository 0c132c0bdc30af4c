/*
 * Compares BuildEventEnvelope's result with exact text, parses it back to check escaping, and
 * feeds it event texts it must refuse. The tests share one fixed time and session, so the expected
 * text can be spelled out in full.
 */
#include "Telmora/messages/EventEnvelope.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Telmora {
namespace {

// Month, day, minute and second have one digit each, so the expected DT of 20240302T140509 also
// shows the zero padding.
const Platform::LocalDateTime kNow{2024, 3, 2, 14, 5, 9};
const EnvelopeSession kSession{"App", "1.0", "0f8fad5b-d9cb-469f-a165-70867728950e", 9, "", "10.0.19045.1"};

TEST(EventEnvelope, WrapsTheEventsInTheSession)
{
    const auto envelope = BuildEventEnvelope(kSession, kNow, R"({"events":[{"10.42":{"V":"1.0","n":2}}]})");
    ASSERT_TRUE(envelope);
    EXPECT_EQ(*envelope, R"({"events":[{"appsession":{"V":"2.0","DT":"20240302T140509","1":"App","2":"1.0",)"
                         R"("3":"0f8fad5b-d9cb-469f-a165-70867728950e","4":9,"5":"","6":"10.0.19045.1",)"
                         R"("7":"Production","8":"User"},"data":[{"10.42":{"V":"1.0","n":2}}]}]})");
}

TEST(EventEnvelope, SessionTextsWithQuotesStillParse)
{
    EnvelopeSession session = kSession;
    session.AppName = "My \"App\"";
    session.AppVersion = "1\\2";
    session.UserId = "u\n";
    session.OperatingSystem = "Unknown";
    const auto envelope = BuildEventEnvelope(session, kNow, R"({"events":[]})");
    ASSERT_TRUE(envelope);
    const auto parsed = nlohmann::json::parse(*envelope);
    const auto& appsession = parsed["events"][0]["appsession"];
    EXPECT_EQ(appsession["1"], "My \"App\"");
    EXPECT_EQ(appsession["2"], "1\\2");
    EXPECT_EQ(appsession["5"], "u\n");
    EXPECT_EQ(appsession["6"], "Unknown");
    // An empty events array is valid input and gives an empty data array, not a refusal.
    EXPECT_TRUE(parsed["events"][0]["data"].empty());
}

TEST(EventEnvelope, RefusesEventTextWithoutAnEventsArray)
{
    // These are an object in place of the array, a missing member, a root that is no object, empty
    // text and cut-off JSON.
    for (const char* bad : {R"({"events":{}})", R"({"data":[]})", "[]", "", "{"})
        EXPECT_FALSE(BuildEventEnvelope(kSession, kNow, bad)) << bad;
}

} // namespace
} // namespace Telmora
