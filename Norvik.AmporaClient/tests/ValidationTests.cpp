/*
 * Runs ValidateAmpora along its two roads: in process on simulated firmware, and through a played
 * desktop component that answers with a set of texts. Most checks look at two results, the
 * returned code and the number left in AppState::IsValidationFailure. That number is static state
 * which outlives a call, so tests that expect it unchanged preset it first.
 */
#include "Norvik.AmporaClient/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Platform/winrt/CustomCapability.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient::Testing {
namespace {

using KRELAccess::ValidationAccesser;

constexpr int kPeakShift = 54;

// In process, on the simulated firmware.
class InProcessValidationTest : public FirmwareShellTest {
protected:
    std::optional<std::string> Validate() { return AppServiceAccess::Instance().ValidateAmpora().get(); }

    // The table is cleared so that this entry is its only one. A failed ASSERT leaves just this
    // helper; the calling test runs on with the failure recorded.
    void SetManufacturer(const std::string& manufacturer)
    {
        service.Smbios().Clear();
        ASSERT_TRUE(service.Smbios().Add(1, {1, 2, 3, 4}, {manufacturer, "Kelmivo 14", "Gen 4", "NV1"}));
    }
    void SetPowerControl2(bool supported)
    {
        // Support is told by byte 3 alone; the other 127 bytes stay zero.
        Bytes features(128, 0);
        features[3] = supported ? 0x01 : 0x00;
        service.Firmware().SetBiosWmiBuffer(kBiosRead, 13, features);
    }
    void SetPowerControl(const char* value)
    {
        ASSERT_EQ(service.Firmware().SetBiosSetting("Power Control", value, ""),
                  Simulators::Service::BiosSettingStatus::Success);
    }
};

TEST_F(InProcessValidationTest, TheFirstFailingCheckGivesItsCodeAndStatus)
{
    struct Case {
        const char* name;
        std::function<void()> machine;
        const char* code;
        std::int32_t status;
    };
    // Code and status are separate scales: a missing power control 2 gives "4" with 5, while one
    // switched off gives "5" with 4. A refused peak-shift read shows only in the status, 8, with
    // an empty code. Rows expecting 3 are passes that keep the preset value.
    const Case cases[] = {
        {"another maker's word in lower case", [this] { SetManufacturer("norvik"); }, "2", 2},
        {"the maker's name among further words", [this] { SetManufacturer("Norvik Computers Inc"); }, "", 3},
        {"no power control 2", [this] { SetPowerControl2(false); }, "4", 5},
        {"power control switched off", [this] { SetPowerControl("Disable"); }, "5", 4},
        {"no peak-shift schedule", [this] { Bios().Refuse(kBiosRead, kPeakShift); }, "", 8},
        {"every check passes", [] {}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.machine();
        OpenInProcessRoad();
        AppState::IsValidationFailure = 3; // a passing validation leaves the status as it was
        EXPECT_EQ(Validate(), c.code);
        EXPECT_EQ(AppState::IsValidationFailure.load(), c.status);
        // The rows share one fixture, so all that any row can alter is put back after each.
        // Otherwise the refused peak-shift read would still be in force for the last row, which
        // expects every check to pass.
        service.Smbios() = Simulators::Service::SmbiosTable::Default();
        SetPowerControl2(true);
        SetPowerControl("Enable");
        Bios().Answer(kBiosRead, kPeakShift, BiosWmiReply(0, Bytes(128, 0xFF)));
    }
}

TEST_F(InProcessValidationTest, ACallerTheServiceTurnsAwayIsCode1)
{
    OpenInProcessRoad();
    Zodado::Client::SDKs::WMISDK::WMIHelper::CloseWMIConnection();
    Platform::WithholdCustomCapabilityForTest(true);
    EXPECT_EQ(Validate(), "1");
    EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
}

// Asked of the desktop component.
class ComponentValidationTest : public ShellTest {
protected:
    std::unique_ptr<PlayedDesktopComponent> Answering(std::optional<Platform::ValueSet> reply)
    {
        // The reply is captured by value, so it stays valid after Answering returns. A nullopt
        // plays a component that gives no answer.
        return Connect([reply](const Platform::ValueSet& request) {
            EXPECT_EQ(request, Texts({{"request", "validateAmpora"}}));
            return reply;
        });
    }
};

TEST_F(ComponentValidationTest, TheComponentsCodeMapsToTheStatus)
{
    struct Case {
        const char* error;
        const char* peakshift;
        std::int32_t status;
    };
    // A peakshift of "False" turns "6" and the empty code into status 8, but "12" still gives 1.
    for (const Case& c : {Case{"6", "True", 6}, Case{"6", "False", 8}, Case{"12", "False", 1}, Case{"4", "True", 5},
                          Case{"5", "True", 4}, Case{"", "True", 0}, Case{"", "False", 8}}) {
        SCOPED_TRACE(std::string(c.error) + "/" + c.peakshift);
        // Without this reset the 4 left by the "5" row could still stand when the passing row
        // expects 0.
        AppState::IsValidationFailure = 0;
        auto component =
            Answering(Texts({{"error", c.error}, {"peakshift", c.peakshift}, {"chargeinfo", "True"}}));
        EXPECT_EQ(AppServiceAccess::Instance().ValidateAmpora().get(), c.error);
        EXPECT_EQ(AppState::IsValidationFailure.load(), c.status);
    }
}

TEST_F(ComponentValidationTest, AnUnansweredValidationIsStatus1AndLogged)
{
    TestClock().SetAutoAdvance(true); // the 25 s of the unanswered message pass at once
    auto component = Answering(std::nullopt);
    ValidationAccesser().CheckPowerValidation().get();
    EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
    EXPECT_NE(SavedLog().find("did not answer the validation"), std::string::npos);
}

TEST_F(ComponentValidationTest, APeakShiftAnswerThatIsNoTextIsAFailedValidation)
{
    Platform::ValueSet reply = Texts({{"error", ""}});
    // A boolean stands where the text "True" or "False" belongs. The outcome is 11, distinct from
    // the 1 of an unanswered request.
    reply.Insert("peakshift", true);
    auto component = Answering(reply);
    ValidationAccesser().CheckPowerValidation().get();
    EXPECT_EQ(AppState::IsValidationFailure.load(), 11);
}

TEST_F(ComponentValidationTest, AMissingKeyEndsTheGatheringWithWhatWasRead)
{
    auto component = Answering(Texts({{"error", "6"}}));
    EXPECT_EQ(AppServiceAccess::Instance().ValidateAmpora().get(), "6");
    EXPECT_EQ(AppState::IsValidationFailure.load(), 6);
}

TEST_F(ComponentValidationTest, BeforeTheComponentWasStartedNothingIsAskedOrChanged)
{
    // No component is connected in this test, so an empty code alone does not prove that a
    // validation took place; the untouched 4 tells the difference.
    AppState::IsValidationFailure = 4;
    EXPECT_EQ(AppServiceAccess::Instance().ValidateAmpora().get(), "");
    EXPECT_EQ(AppState::IsValidationFailure.load(), 4);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
