/*
 * Pins how a raw reply from the service is turned into a status number, and how an error name is
 * cut out of it.
 */
#include "Norvik.Analytics/Emitters/AnalyticsResult.h"

#include <gtest/gtest.h>

namespace Norvik::Analytics {
namespace {

TEST(ReplyStatus, EveryReplyReadsAsOneCode)
{
    // Success tokens need colons on both sides, so "App::SUCCESS" gives 1. Error names are
    // case-sensitive: MalformedJson is 15, malformedjson is 1. A numeral such as 16 stands for
    // itself, but -3 and 99999999999 fall back to 1.
    const struct {
        const char* reply;
        std::int32_t code;
    } cases[] = {
        {"App::ACK::", 0},
        {"x ::SUCCESS:: y", 0},
        {"::CONSENT_RECORD::{}", 0},
        {"::PRIVACY_DOCUMENTS::", 0},
        {"App::SUCCESS", 1},
        {R"(ErrorCode :MalformedJson")", 15},
        {R"({"e":"ErrorCode : QuotaExceeded " and more)", 24},
        {R"(ErrorCode :malformedjson")", 1},
        {R"(ErrorCode :16")", 16},
        {"ErrorCode : MalformedDataclass", 14}, // no closing quote: the name runs to the end
        {"ErrorCode : 99999999999", 1},
        {"ErrorCode : -3", 1},
        {"ErrorCode : ", 1},
        {"Max number of concurrent connections was reached.", 25},
        {"Max number of concurrent connections was reached. ", 1},
        {"Certification validation failed for this peer", 23},
        {"", 1},
        {"anything", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnalyticsResultMethods::MessageToStatusCode(c.reply), c.code) << c.reply;
}

TEST(ReplyStatus, ErrorNameIsTrimmedAndEndsAtTheNextQuote)
{
    // The first marker counts and the next quote ends the name; the second marker is ignored.
    EXPECT_EQ(AnalyticsResultMethods::ParseErrorCode(R"(a ErrorCode :  Quota "b" ErrorCode :X")"), "Quota");
    EXPECT_EQ(AnalyticsResultMethods::ParseErrorCode("no marker"), "");
    EXPECT_EQ(AnalyticsResultMethods::ParseErrorCode("ErrorCode :\tName \n"), "Name");
}

} // namespace
} // namespace Norvik::Analytics
