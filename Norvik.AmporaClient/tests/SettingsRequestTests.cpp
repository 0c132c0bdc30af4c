/*
 * Checks how the application's settings requests behave on the desktop component's road. Connect
 * plays the component with a callback that supplies the reply; the reply's text and managed flag
 * come back to the caller, while AppState keeps the validation status it leaves. The threshold
 * tests build on this: ThresholdAccessor repeats a refused write with a higher value and reports
 * an unusable answer as ThresholdError.
 */
#include "Norvik.AmporaClient/KRELAccess/ThresholdAccessor.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"
#include "Platform/winrt/FullTrustProcessLauncher.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Norvik::AmporaClient::Testing {
namespace {

using KRELAccess::ThresholdAccessor;
using KRELAccess::ThresholdError;

class SettingsRequestTest : public ShellTest {};

// The replies of the desktop component and what each leaves.
TEST_F(SettingsRequestTest, RepliesSetTheStatusAndComeBackWhole)
{
    struct Case {
        const char* name;
        Platform::ValueSet reply;
        std::int32_t status;
        bool managed;
    };
    // The status follows from codes found inside the text: 0x80000006 leaves 8 and 0x80000004
    // alone leaves 9, but with 0x80001005 behind it the result is 8, so the first code does not
    // simply win. A true flag, under either key and in small or capital letters, leaves 6 even
    // beside a code.
    const Case cases[] = {
        {"a code inside a text", Texts({{"response", "failed: 0x80000006 (busy)"}, {"qev", "False"}}), 8, false},
        {"the other code alone", Texts({{"response", "0x80000004"}, {"qev", "False"}}), 9, false},
        {"both codes", Texts({{"response", "0x80000004 then 0x80001005"}, {"qev", "false"}}), 8, false},
        {"managed beside a code", Texts({{"response", "0x80000006"}, {"qev", "true"}}), 6, true},
        {"managed as the older key", Texts({{"response", "Enable"}, {"zuz", "TRUE"}}), 6, true},
        {"plain", Texts({{"response", "Enable"}, {"zuz", "False"}}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or a status left by the one before could pass for this one's.
        AppState::IsValidationFailure = 0;
        auto component = Connect([&](const Platform::ValueSet&) { return c.reply; });
        const auto reply = AppServiceAccess::Instance()
                               .SendRequest(Texts({{"request", "getKrel"}, {"value", "PowerControl.FastCharge"}}))
                               .get();
        EXPECT_EQ(reply.Response, *c.reply.TryGetString("response"));
        EXPECT_EQ(reply.IsZuz, c.managed);
        EXPECT_EQ(AppState::IsValidationFailure.load(), c.status);
    }
}

TEST_F(SettingsRequestTest, AReplyWithoutItsResponseOrFlagFailsTheRequest)
{
    struct Case {
        const char* name;
        std::optional<Platform::ValueSet> reply;
    };
    // A reply needs both its text and a readable Boolean flag; the text alone is not enough.
    const Case cases[] = {
        {"no response", Texts({{"qev", "True"}})},
        {"no managed flag", Texts({{"response", "x"}})},
        {"a flag that is no Boolean", Texts({{"response", "x"}, {"qev", "maybe"}})},
        {"no answer at all", std::nullopt},
    };
    TestClock().SetAutoAdvance(true); // the unanswered request's 25 s pass at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto component = Connect([&](const Platform::ValueSet&) { return c.reply; });
        EXPECT_THROW(AppServiceAccess::Instance().ServiceGetKrel("PowerControl.FastCharge").get(),
                     AmporaClientLibrary::KRELAccess::SettingsReplyError);
    }
}

TEST_F(SettingsRequestTest, TheMessagesNameTheirKindSettingAndValue)
{
    auto component = Connect([](const Platform::ValueSet&) { return Texts({{"response", "ok"}, {"qev", "False"}}); });
    auto& access = AppServiceAccess::Instance();
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.PeakShift").get(), "ok");
    EXPECT_EQ(access.ServiceSetKrel("PowerControl.DeviceMode", "4").get(), "ok");
    EXPECT_EQ(access.ServiceExecuteKrel("Battery.Info").get(), "ok");
    const auto received = component->Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], Texts({{"request", "getKrel"}, {"value", "PowerControl.PeakShift"}}));
    // Of the three kinds only the set request carries "setvalue", and its number travels as text.
    EXPECT_EQ(received[1], Texts({{"request", "setKrel"}, {"value", "PowerControl.DeviceMode"}, {"setvalue", "4"}}));
    EXPECT_EQ(received[2], Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}}));
}

TEST_F(SettingsRequestTest, WithoutAConnectionARequestIsEmptyAndLeavesTheStatus)
{
    // A distinct status, so an overwrite would show. With no connection the reply is empty text
    // and no error, unlike a connected component that stays silent.
    AppState::IsValidationFailure = 4;
    EXPECT_EQ(AppServiceAccess::Instance().ServiceGetKrel("PowerControl.PeakShift").get(), "");
    EXPECT_EQ(AppState::IsValidationFailure.load(), 4);
}

TEST_F(SettingsRequestTest, TheDesktopComponentStartsOnceAndAFailedStartIsTriedAgain)
{
    auto& access = AppServiceAccess::Instance();
    // The failed start does not throw and leaves the flag false, which is what lets the next call
    // try again.
    access.LaunchDesktopApp().get(); // no manifest yet
    EXPECT_FALSE(access.DesktopLaunched);
    Platform::WinRT::Testing::WriteFullTrustManifest(DESKTOP_COMPONENT_PROGRAM,
                                                     {"--service", "NorvikAmporaDesktopService"});
    access.LaunchDesktopApp().get();
    access.LaunchDesktopApp().get();
    EXPECT_TRUE(access.DesktopLaunched);
    const auto launches = Platform::WinRT::Testing::FullTrustLaunches();
    // Three calls, two launches: one failed, one started, and the third call found the component
    // already launched.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_FALSE(launches[0].started);
    EXPECT_TRUE(launches[1].started);
    EXPECT_EQ(launches[1].executable, DESKTOP_COMPONENT_PROGRAM);
}

// The firmware's threshold through the component: the reply is what it holds.
class ThresholdTest : public SettingsRequestTest {
protected:
    // Runs one threshold write against a played firmware, which gets the requested number as text
    // and returns the reply. The result is the value the accessor ends with; an error passes out
    // through get().
    std::int32_t Write(std::int32_t requested, std::function<std::string(const std::string&)> firmware)
    {
        auto component = Connect([&](const Platform::ValueSet& request) {
            ++sets;
            return Texts({{"response", firmware(*request.TryGetString("setvalue")).c_str()}, {"qev", "False"}});
        });
        const auto accessor = std::make_shared<ThresholdAccessor>();
        accessor->BatteryThresholdValue = requested;
        accessor->SetBatteryThreshold().get();
        return accessor->BatteryThresholdValue;
    }
    int sets = 0;
};

TEST_F(ThresholdTest, AnEchoedThresholdIsOneRequest)
{
    EXPECT_EQ(Write(40, [](const std::string& asked) { return asked; }), 40);
    EXPECT_EQ(sets, 1);
    // The minimum stays 10, as 40 was taken without a refusal.
    EXPECT_EQ(AppState::MinimumBatteryThreshold.load(), 10);
}

TEST_F(ThresholdTest, ARefusedMinimumRisesByOneUntilTheFirmwareTakesIt)
{
    // The firmware takes nothing below 12 and answers 50 otherwise.
    EXPECT_EQ(Write(10, [](const std::string& asked) { return std::stoi(asked) >= 12 ? asked : "50"; }), 12);
    // 10 and 11 are answered with 50, which is not what was asked, so each is raised by one; 12 is
    // echoed and ends the loop after three requests.
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(AppState::MinimumBatteryThreshold.load(), 12);
}

TEST_F(ThresholdTest, AnEmptyOrEndlessAnswerEndsTheWriteWithAnError)
{
    // An empty answer is an error at once and not a refusal, so no higher value is tried.
    EXPECT_THROW(Write(40, [](const std::string&) { return std::string(); }), ThresholdError);
    EXPECT_EQ(sets, 1);
    sets = 0;
    EXPECT_THROW(Write(10, [](const std::string&) { return std::string("100"); }), ThresholdError);
    EXPECT_EQ(sets, 90); // 10 .. 99 each refused once
}

TEST_F(ThresholdTest, TheReadTakesADecimalReplyOnly)
{
    auto component = Connect([](const Platform::ValueSet&) { return Texts({{"response", "75"}, {"qev", "False"}}); });
    const auto accessor = std::make_shared<ThresholdAccessor>();
    accessor->GetBatteryThreshold().get();
    EXPECT_EQ(accessor->BatteryThresholdValue.load(), 75);
    // Without a connection the reply is empty, hence no decimal number; the value read before, 75,
    // is kept.
    AppState::AppServiceConnection(nullptr);
    EXPECT_THROW(accessor->GetBatteryThreshold().get(), ThresholdError);
    EXPECT_EQ(accessor->BatteryThresholdValue.load(), 75);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
