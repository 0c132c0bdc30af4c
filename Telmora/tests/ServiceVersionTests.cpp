/*
 * Checks how a service version text decides between the client and the service route, separately
 * for events and consent. One table covers versions that can be read, the other covers pieces that
 * cannot become an int and must raise an HResultError.
 */
#include "Platform/winrt/HResultError.h"
#include "Telmora/ServiceVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace Telmora {
namespace {

// True means the client route handles that kind of message, and false leaves it to the service.
struct VersionCase {
    const char* name;
    std::string version;
    bool events;
    bool consent;
};

class ServiceVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ServiceVersionTest, ChoosesTheRoutes)
{
    const auto& c = GetParam();
    const auto switches = SwitchesForVersion(c.version);
    EXPECT_EQ(switches.EventRouteOn, c.events) << c.version;
    EXPECT_EQ(switches.ConsentRouteOn, c.consent) << c.version;
}

// For major version 1, a minor of 49 or more puts both on the service, 46 to 48 keeps events on
// the client, and 45 keeps both there. A minor of 0 or a missing one counts as service, yet -3
// counts as client. In "1..47" the empty piece is dropped, so 47 becomes the minor.
INSTANTIATE_TEST_SUITE_P(Versions, ServiceVersionTest,
                         ::testing::Values(VersionCase{"AllServiceFrom149", "1.49", false, false},
                                           VersionCase{"Later1", "1.120.3", false, false},
                                           VersionCase{"EventsOnClientAt148", "1.48.0.0", true, false},
                                           VersionCase{"EventsOnClientAt146", "1.46", true, false},
                                           VersionCase{"AllClientAt145", "1.45", true, true},
                                           VersionCase{"ExactlyOne", "1", false, false},
                                           VersionCase{"MinorZero", "1.0", false, false},
                                           VersionCase{"EmptyPiecesDropped", "1..47", true, false},
                                           VersionCase{"NegativeMinor", "1.-3", true, true},
                                           VersionCase{"Two", "2.0", false, false},
                                           VersionCase{"Zero", "0.50", true, true},
                                           VersionCase{"Empty", "", true, true},
                                           VersionCase{"LeadingBlankAndTrailingText", " 1.48beta", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceVersionFailureTest, UnreadablePiecesRaiseTheStandardErrors)
{
    struct Case {
        std::string version;
        HRESULT code;
        std::string message;
    };
    // "1.-" has a sign but no digits, so it is invalid rather than zero. 2147483648 is one above
    // the largest 32-bit int and is reported as out of range, with a different code.
    for (const auto& c : {Case{"a.1", E_INVALIDARG, "invalid stoi argument"},
                          Case{"1.x", E_INVALIDARG, "invalid stoi argument"},
                          Case{"1.-", E_INVALIDARG, "invalid stoi argument"},
                          Case{"2147483648.0", E_BOUNDS, "stoi argument out of range"},
                          Case{"1.99999999999999999999", E_BOUNDS, "stoi argument out of range"}}) {
        try {
            SwitchesForVersion(c.version);
            // Reached only when nothing was thrown, so a text that is wrongly accepted fails the
            // test instead of passing silently.
            ADD_FAILURE() << c.version << " was read";
        } catch (const Platform::HResultError& error) {
            EXPECT_EQ(error.Code(), c.code) << c.version;
            EXPECT_EQ(std::string(error.what()), c.message) << c.version;
        }
    }
    // Only the first two pieces are read.
    EXPECT_NO_THROW(SwitchesForVersion("1.49.x"));
    // This is the smallest 32-bit int, so it still fits, unlike its positive counterpart above.
    EXPECT_NO_THROW(SwitchesForVersion("-2147483648.0"));
}

} // namespace
} // namespace Telmora
