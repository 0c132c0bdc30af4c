/*
 * Exercises two accessors over two roads to the firmware: the in-process road that
 * OpenInProcessRoad opens, and the app service, played by a ScriptedDesktopComponent that answers
 * each request and records it. Operations leave their outcome in public fields of the accessor and
 * in the static CommonViewModel::IsValidationFailure, so the tests run an operation to its end
 * with get() and then inspect both. The status and the minimum threshold are static and outlive
 * any accessor, which is why tests that loop over cases start each pass from a known state.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdAccessor.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using KRELAccess::PowerAccesser;
using KRELAccess::ThresholdAccessor;
using KRELAccess::ThresholdError;

// One day is enough: the parsed cases read only Monday's Stop and expect "20:00".
constexpr const char* kAppServicePeakShift =
    "<GetPeakShiftTimesOutput><Output><Data><Monday><Timespan><Start>17:00</Start><Stop>20:00</Stop>"
    "</Timespan></Monday></Data></Output></GetPeakShiftTimesOutput>";

// Builds an app-service reply: "response" carries the payload and "qev" the managed flag, which
// travels as the text "True" or "False", not as a boolean.
Platform::ValueSet Reply(const std::string& response, const char* managed = "False")
{
    Platform::ValueSet set;
    set.Insert("response", response);
    set.Insert("qev", std::string(managed));
    return set;
}

class AccessorTest : public FirmwareLibraryTest {
protected:
    std::shared_ptr<PowerAccesser> accessor = std::make_shared<PowerAccesser>();
};

TEST_F(AccessorTest, TheScheduleIsParsedOnlyWhileTheStatusAllowsIt)
{
    struct Case {
        const char* name;
        Platform::ValueSet reply;
        bool parsed;
        std::int32_t status;
    };
    // The payload and the managed flag decide separately. The refused code yields status 8 and no
    // record; a managed reply is still parsed but leaves 6; an empty payload is no document and
    // leaves 10.
    const std::vector<Case> cases{
        {"refused", Reply("0x80001005"), false, 8},
        {"managed", Reply(kAppServicePeakShift, "True"), true, 6},
        {"plain", Reply(kAppServicePeakShift), true, 0},
        {"not a document", Reply(""), false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is static and the record belongs to the accessor all cases share. Both are
        // cleared so that what a case finds comes from its own reply, not from the case before.
        CommonViewModel::IsValidationFailure = 0;
        accessor->GetPeakValueKrel.reset();
        ScriptedDesktopComponent component([&](const Platform::ValueSet&) { return c.reply; });
        accessor->GetPowerValue().get();
        EXPECT_EQ(accessor->GetPeakValueKrel.has_value(), c.parsed);
        // The app service fills GetPeakValueKrel. GetPeakValue is the record of the in-process
        // road, so it has to stay empty here.
        EXPECT_FALSE(accessor->GetPeakValue.has_value());
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), c.status);
        if (c.parsed) {
            EXPECT_EQ(accessor->GetPeakValueKrel->Output->Data->Monday->Timespan->Stop, "20:00");
        }
    }
}

TEST_F(AccessorTest, WithNoRoadTheEmptyReplyFailsToParseAsStatus10)
{
    // Neither road is open. The outcome is the same status 10 as for the "not a document" reply
    // above.
    accessor->GetPowerValue().get();
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 10);
}

TEST_F(AccessorTest, InProcessTheFirmwaresDocumentsBecomeRecords)
{
    OpenInProcessRoad();
    auto& day = accessor->SetPeakValue.Input.emplace().Data.emplace().Wednesday.emplace();
    day.Timespan = Helpers::PowerControl::Timespan{"17:00", "20:00"};
    // Only the write is called before the checks, so a filled GetPeakValue shows that writing also
    // brings the schedule back as a record.
    accessor->SetPowerValue().get();
    // Each level of the document is optional. The assertions stop the test before an empty level
    // is dereferenced.
    ASSERT_TRUE(accessor->GetPeakValue && accessor->GetPeakValue->Output && accessor->GetPeakValue->Output->Data);
    ASSERT_TRUE(accessor->GetPeakValue->Output->Data->Wednesday);
    EXPECT_EQ(accessor->GetPeakValue->Output->Data->Wednesday->Timespan->Start, "17:00");

    CommonViewModel::IsValidationFailure = 4; // battery information still parses at 4
    accessor->GetBatteryInfoValue().get();
    EXPECT_FALSE(accessor->BatteryInfoxml.empty());
    // The command's document puts Output in no namespace; its readings are kept.
    ASSERT_TRUE(accessor->GetBatteryInfoValueKrel.has_value());
    ASSERT_TRUE(accessor->GetBatteryInfoValueKrel->Output && accessor->GetBatteryInfoValueKrel->Output->Data);
    EXPECT_TRUE(accessor->GetBatteryInfoValueKrel->Output->Data->DesignCapacity.has_value());
    // Dropped first, since the record of the write above would otherwise still be there. Its
    // staying empty then shows that the schedule, unlike the battery information, is not parsed at
    // status 4.
    accessor->GetPeakValue.reset();
    accessor->GetPowerValue().get();
    EXPECT_FALSE(accessor->GetPeakValue.has_value());
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 4);
}

TEST_F(AccessorTest, InProcessOnlyOperationsSendNothingOverTheAppService)
{
    ScriptedDesktopComponent component([](const Platform::ValueSet&) { return Reply("3"); });
    // A marker: the component would answer "3", so an unchanged "earlier" proves that no reply was
    // taken as the device mode.
    accessor->DeviceModeValue = "earlier";
    accessor->GetCurrentDeviceMode().get();
    accessor->SetDeviceMode("2").get();
    accessor->GetBatteryChemistry().get();
    accessor->GetIHSValues().get();
    EXPECT_FALSE(accessor->GetSystemBoardId().get());
    EXPECT_FALSE(accessor->GetSystemControlFeatureByteSupport().get());
    EXPECT_FALSE(accessor->GetPlatformNameOfDevice());
    EXPECT_TRUE(component.Received().empty());
    EXPECT_EQ(accessor->DeviceModeValue, "earlier");

    // Documents still go, but the schedule written back is not parsed.
    accessor->SetIntelligentSchedulerValue().get();
    // A count of one covers the whole test so far: the seven calls above sent nothing, and this
    // write is the first request.
    EXPECT_EQ(component.Received().size(), 1u);
    EXPECT_FALSE(accessor->GetICSValue.has_value());
    accessor->GetBatteryChargeControlDetails().get();
    // A request names its setting under "value". The reply's "3" is then stored as it came, as
    // text.
    EXPECT_EQ(component.Received().back().TryGetString("value"), "F10Setting.BatteryChargeControl");
    EXPECT_EQ(accessor->BatteryControlValueKREL, "3");
}

TEST_F(AccessorTest, BoardIdAndFeatureByteAnswerByTheirOwnComparisons)
{
    OpenInProcessRoad();
    struct Case {
        const char* board;
        bool supported;
    };
    // The comparison is case-sensitive: "7D4B" is supported, "7d4b" is not.
    for (const Case& c : {Case{"7D4B", true}, Case{"7d4b", false}, Case{"Empty", false}}) {
        SCOPED_TRACE(c.board);
        // Without a successful write the accessor would be judged against the board of the
        // previous pass, so a failure ends the test here.
        ASSERT_EQ(service.Firmware().SetBiosSetting("System Board ID", c.board, ""),
                  Simulators::Service::BiosSettingStatus::Success);
        EXPECT_EQ(accessor->GetSystemBoardId().get(), c.supported);
    }
    EXPECT_TRUE(accessor->GetSystemControlFeatureByteSupport().get());
}

TEST_F(AccessorTest, ADeviceModeWriteThatDoesNotParseReachesTheCaller)
{
    OpenInProcessRoad();
    // The error is carried by the task and surfaces at get(). The valid write after it shows that
    // the accessor is still usable.
    EXPECT_THROW(accessor->SetDeviceMode("abc").get(), std::invalid_argument);
    accessor->SetDeviceMode("3").get();
    EXPECT_EQ(accessor->SetDeviceModeValue, "3");
}

// The threshold over the app service, answered from a table by the value sent.
class ThresholdTest : public FirmwareLibraryTest {
protected:
    // Runs one threshold write against a scripted firmware and returns the number of requests it
    // took. The script maps the text sent as "setvalue" to the text answered; the optional is
    // dereferenced unchecked, so each request has to carry that key.
    std::size_t Run(std::uint32_t value, std::function<std::string(const std::string&)> firmware)
    {
        ScriptedDesktopComponent component(
            [&](const Platform::ValueSet& request) { return Reply(firmware(*request.TryGetString("setvalue"))); });
        threshold->BatteryThresholdValue = value;
        try {
            threshold->SetBatteryThreshold().get();
        } catch (...) {
            // A throwing write has no return value, and the component with its record is destroyed
            // on unwinding. The count is therefore saved in the fixture before the error is passed
            // on.
            sent = component.Received().size();
            throw;
        }
        return component.Received().size();
    }

    std::shared_ptr<ThresholdAccessor> threshold = std::make_shared<ThresholdAccessor>();
    std::size_t sent = 0;
};

TEST_F(ThresholdTest, ARefusedValueFallsBackToTheRisingMinimum)
{
    // 15 is answered with 20, which is no echo, so the minimum rises to 16 and is sent next; 16
    // comes back as 16 and ends the write after two requests. The lookup throws for any other
    // value, so the table also limits what may be sent.
    const std::map<std::string, std::string> answers{{"15", "20"}, {"16", "16"}};
    EXPECT_EQ(Run(15, [&](const std::string& sentValue) { return answers.at(sentValue); }), 2u);
    EXPECT_EQ(threshold->BatteryThresholdValue, 16u);
    EXPECT_EQ(ThresholdAccessor::MinimumBatteryThreshold.load(), 16);
    // The roaming key holds "15", as text, although the write ended at 16.
    EXPECT_EQ(Platform::ApplicationData::RoamingSettings().Lookup("New_ThresholdValue"),
              Platform::ApplicationDataValue(std::string("15")));
    // Constructing an accessor sets the shared minimum back to 15, also for accessors that already
    // exist.
    ThresholdAccessor another;
    EXPECT_EQ(ThresholdAccessor::MinimumBatteryThreshold.load(), 15);
}

TEST_F(ThresholdTest, AValueBelowTheMinimumTakesTheMinimumInOneRequest)
{
    // The firmware answers "15" whatever it is sent, so a single request can only succeed if 15
    // was sent in place of the 10 asked for.
    EXPECT_EQ(Run(10, [](const std::string&) { return std::string("15"); }), 1u);
    EXPECT_EQ(threshold->BatteryThresholdValue, 15u);
    EXPECT_EQ(ThresholdAccessor::MinimumBatteryThreshold.load(), 15);
}

TEST_F(ThresholdTest, RepliesThatNeverEchoAValueEndTheWriteWithinABound)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> firmware;
        std::size_t maxRequests;
    };
    // An empty or non-numeric answer ends the write after one request at most. A number that never
    // matches what was sent lets it go on trying, but for no more than 90 requests.
    const std::vector<Case> cases{
        {"empty", [](const std::string&) { return std::string(); }, 1},
        {"not a number", [](const std::string&) { return std::string("abc"); }, 1},
        {"always another value", [](const std::string&) { return std::string("5"); }, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new accessor brings the static minimum back to 15, so values raised by one case do not
        // shorten the run of the next.
        threshold = std::make_shared<ThresholdAccessor>();
        threshold->BatteryThresholdValue = 7;
        EXPECT_THROW(Run(40, c.firmware), ThresholdError);
        EXPECT_LE(sent, c.maxRequests);
        // The failed write leaves the value that was asked for, not the last one tried.
        EXPECT_EQ(threshold->BatteryThresholdValue, 40u);
    }
}

TEST_F(ThresholdTest, TheReadLeavesTheThresholdInTheRoamingSettingsAsANumber)
{
    OpenInProcessRoad();
    threshold->GetBatteryThreshold().get();
    EXPECT_EQ(threshold->BatteryThresholdValue, 80u);
    // The value is stored as an unsigned 32-bit number, unlike New_ThresholdValue, which is text;
    // the expected value names its type for that reason.
    EXPECT_EQ(Platform::ApplicationData::RoamingSettings().Lookup("ThresholdValue"),
              Platform::ApplicationDataValue(std::uint32_t{80}));
    // Without this access flag the read fails with ThresholdError and the 80 read before is kept.
    CommonViewModel::IsBraxisAccess = false;
    EXPECT_THROW(threshold->GetBatteryThreshold().get(), ThresholdError);
    EXPECT_EQ(threshold->BatteryThresholdValue, 80u);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
