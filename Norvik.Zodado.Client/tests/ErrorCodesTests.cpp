/*
 * These tests pin how a 32-bit status is sorted by origin, worded and built, and how the client
 * exception carries it. The top four bits decide the origin of an application code: 2 is the
 * service, 6 the service host and 10 the client. RpcErrorHelper words service codes from the table
 * it is given and host codes from the host's own table.
 */
#include "Norvik.Zodado.Client/rpc/ClientErrors.h"
#include "Norvik.Zodado.Client/rpc/ErrorParser.h"
#include "Norvik.Zodado.Client/rpc/RpcErrorHelper.h"
#include "Norvik.Zodado.Client/rpc/ServiceHostErrors.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Norvik::Zodado::Client::Error {
namespace {

// Statuses are signed, but codes such as 0xA0000001 do not fit a positive int32. The cast keeps
// the bits and lets the tests write them in hex.
constexpr std::int32_t S(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

// The table is static, so the returned reference stays valid after the call.
const ErrorTable& ModuleTable()
{
    // Code 2 is listed without a text. That differs from an unlisted code: the helper returns no
    // message for it, where code 3 gets the "Unknown application error code" text.
    static const ErrorTable table{
        {ErrorParser::ServiceApplicationErrorCode(1), "module failure one"},
        {ErrorParser::ServiceApplicationErrorCode(2), std::nullopt},
    };
    return table;
}

TEST(ErrorCodesTests, OriginAndMessageOfStatuses)
{
    struct Case {
        std::uint32_t status;
        ErrorOrigin origin;
        std::optional<std::string> message;
    };
    // 5 and 0x80070005 have bit 29 clear and count as system errors. The rows with bit 29 set are
    // application codes, but 0x3, 0xE and 0xF as top digit match none of the three origins and
    // stay unknown.
    const Case cases[] = {
        {0, ErrorOrigin::NoError, "Success"},
        {5, ErrorOrigin::System, "System Error: Refer to MSDN"},
        {0x80070005u, ErrorOrigin::System, "System Error: Refer to MSDN"},
        {0x20000001u, ErrorOrigin::Service, "module failure one"},
        {0x20000002u, ErrorOrigin::Service, std::nullopt},
        {0x20000003u, ErrorOrigin::Service, "Unknown application error code"},
        {0x60000002u, ErrorOrigin::ServiceHost, std::nullopt},
        {0x60000003u, ErrorOrigin::ServiceHost, "An error occured when trying to start the client session"},
        {0x60000006u, ErrorOrigin::ServiceHost, "The specified service module failed to load"},
        {0x60000007u, ErrorOrigin::ServiceHost, "Unknown application error code"},
        // Client texts are the client's to log; the helper does not word them.
        {0xA0000001u, ErrorOrigin::Client, "Unknown application error code"},
        {0xA0000002u, ErrorOrigin::Client, "Unknown application error code"},
        {0x30000001u, ErrorOrigin::Unknown, "Unknown application error code"},
        {0xE0000000u, ErrorOrigin::Unknown, "Unknown application error code"},
        {0xF0000001u, ErrorOrigin::Unknown, "Unknown application error code"},
    };
    const RpcErrorHelper helper(ModuleTable());
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorParser::GetErrorOrigin(S(c.status)), c.origin) << std::hex << c.status;
        EXPECT_EQ(helper.GetMessageForStatus(S(c.status)), c.message) << std::hex << c.status;
    }
}

TEST(ErrorCodesTests, HelperWithoutModuleTableKnowsNoModuleCode)
{
    // Without a module table even 0x20000002 gets the unknown text, since nothing lists it. Host
    // codes keep their wording because they do not come from that table.
    const RpcErrorHelper helper;
    for (std::uint32_t status : {0x20000001u, 0x20000002u, 0x2FFFFFFFu}) {
        EXPECT_EQ(helper.GetMessageForStatus(S(status)), "Unknown application error code") << std::hex << status;
    }
    EXPECT_EQ(helper.GetMessageForStatus(S(0x60000001u)), "Service host received invalid null parameter");
}

TEST(ErrorCodesTests, MakingCodes)
{
    // Zero stays zero, so making a code never turns success into an error.
    EXPECT_EQ(ErrorParser::ServiceApplicationErrorCode(0), 0);
    EXPECT_EQ(ErrorParser::ServiceApplicationErrorCode(5), S(0x20000005u));
    EXPECT_EQ(ErrorParser::ServiceHostApplicationErrorCode(6), S(0x60000006u));
    EXPECT_EQ(ErrorParser::ClientApplicationErrorCode(S(0x1FFFFFFFu)), S(0xAFFFFFFFu)); // bit 28 dropped
    EXPECT_EQ(ErrorParser::ClientApplicationErrorCode(0), 0);
    // The service code changes its origin and keeps its number: 7 stays 7 while the top digit goes
    // from 2 to 10.
    EXPECT_EQ(ErrorParser::ApplicationErrorCode(S(0x20000007u), ErrorParser::NorvikClientErrorCodeBitMask),
              S(0xA0000007u));

    EXPECT_TRUE(ErrorParser::IsApplicationErrorCode(S(0x20000001u)));
    // Being an application code does not require a known origin: 0x30000001 passes here, yet its
    // origin above is Unknown.
    EXPECT_TRUE(ErrorParser::IsApplicationErrorCode(S(0x30000001u)));
    EXPECT_FALSE(ErrorParser::IsApplicationErrorCode(0));
    EXPECT_FALSE(ErrorParser::IsApplicationErrorCode(S(0x80070005u)));
    EXPECT_TRUE(ErrorParser::IsSystemErrorCode(S(0x80070005u)));
    // Zero is neither an application code nor a system error.
    EXPECT_FALSE(ErrorParser::IsSystemErrorCode(0));
}

TEST(ErrorCodesTests, ClientAndHostTables)
{
    const auto& client = ClientErrors::Errors();
    // The size is pinned, so a new entry in the table has to be matched here, as with the host
    // table below.
    ASSERT_EQ(client.size(), 4u);
    EXPECT_EQ(client.at(S(0xA0000002u)), "RpcClient.ExecuteCommand - Tried to send message when connection was closed");
    EXPECT_EQ(client.at(ClientErrors::ExceptionMakingNativeCall), "Exception thrown in RpcClient.ExecuteCommand");

    const auto& host = ServiceHostErrors::Errors();
    ASSERT_EQ(host.size(), 6u);
    // Checked before at(), which throws for a missing key. The entry exists but has no text.
    ASSERT_TRUE(host.contains(ServiceHostErrors::NorvikServiceHostNotReady));
    EXPECT_FALSE(host.at(ServiceHostErrors::NorvikServiceHostNotReady).has_value());
}

TEST(ErrorCodesTests, ExceptionCarriesStatusAndInnerException)
{
    using Exceptions::ZirClientException;
    const ZirClientException withStatus(S(0x60000002u), std::string(ZirClientException::ClientConnectionErrorMessage));
    EXPECT_EQ(withStatus.HResult(), S(0x60000002u));
    EXPECT_STREQ(withStatus.what(), "Unable to connect to Server");

    const ZirClientException inner("outer", std::make_exception_ptr(std::invalid_argument("InputData")));
    ASSERT_TRUE(inner.InnerException());
    EXPECT_THROW(std::rethrow_exception(inner.InnerException()), std::invalid_argument);
    // An exception built without a status still has an HResult, and that value sorts as a system
    // error.
    EXPECT_EQ(ErrorParser::GetErrorOrigin(inner.HResult()), ErrorOrigin::System); // not a service code

    // Caught as std::exception to show that the message also reaches handlers that do not know the
    // client type.
    try {
        throw ZirClientException(0, "result message is empty");
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "result message is empty");
    }
}

} // namespace
} // namespace Norvik::Zodado::Client::Error
