/*
 * Tests how GetCurrentBatteryModeSelection derives a selection code from the firmware's health
 * value, its weeks and the stored flags, and how it corrects flags and background tasks on the
 * way. The codes seen here are 0 for maximize, 1 for minimize, 2 and 3 for maker-managed without
 * and with intelligent charging, 4 for peak shift and 5 for none of these. Tests prepare firmware
 * and settings first and construct the model afterwards. The last two tests cover the week
 * readers' console lines and the two settings readers.
 */
#include "Norvik.AmporaClientLibrary/tests/BatteryChargeTestSupport.h"
#include "Platform/core/ConsoleOutput.h"

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

class ChargeDecisionTest : public BatteryChargeTest {};

TEST_F(ChargeDecisionTest, MaximizeWithASetPeakShiftWeekKeepsThePeakShiftTaskAndRemovesIntelligentCharging)
{
    UseOptionSet(2, "Maximize Battery Health");
    WritePeakShift(true);
    SetLocal("PeakShift_Enabled", "true");
    // Both kinds of task can exist before the decision; this one is registered so that its removal
    // can be seen.
    CommonViewModel::RegisterICSTask();
    BatteryChargeViewModel model;
    // Maximize is decided before peak shift: the code is 0, not 4, although the week is set and
    // the flag is on.
    EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 0);
    // The test never assigns biosType, so the 2 was worked out from the firmware's own value.
    EXPECT_EQ(model.biosType, 2);
    EXPECT_TRUE(HasPeakShiftTask());
    EXPECT_FALSE(HasAnyIcsTask());
    EXPECT_EQ(Setting("PeakShift_Enabled"), "true");
}

TEST_F(ChargeDecisionTest, TheFirmwaresPeakShiftWeekDecidesTheStoredFlag)
{
    struct Case {
        const char* name;
        const char* value;
        bool week;
        const char* stored; // nullptr: unset
        std::int32_t code;
        const char* after;
    };
    // The firmware's week wins over the stored flag. In the first row the key is unset and the
    // week has a time, so "true" is written and the code is 4; in the third the key says "true"
    // but the week is empty, so it becomes "false" and the code is 2. "TRUE" already agrees with
    // the week and keeps its spelling.
    const Case cases[] = {
        {"maker-managed, set week, key unset", "Let Norvik manage my battery charging", true, nullptr, 4, "true"},
        {"upper-case TRUE counts as true", "Let Norvik manage my battery charging", true, "TRUE", 4, "TRUE"},
        {"key true, empty week", "Let Norvik manage my battery charging", false, "true", 2, "false"},
        {"minimize wording of set 3 is not minimize", "Minimize My Battery Health Management", false, nullptr, 5,
         "false"},
        {"the same with peak shift", "Minimize My Battery Health Management", true, "true", 4, "true"},
        {"minimize", "Minimize Battery Health Management", true, "true", 1, "true"},
    };
    // Intelligent charging was switched before and its weeks are empty.
    SetLocal("ICSChanged", "true");
    SetLocal("ICS_ToggleStatus", "false");
    // Both weeks are blanked, the second call addressing the other one. A week with a time would
    // switch intelligent charging on and turn the maker-managed code into 3; an unset ICSChanged
    // would do so on the first decision.
    WriteWeek(false);
    WriteWeek(false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed on each pass, or a row that expects an unset key would start with the flag left
        // by the row before.
        Platform::ApplicationData::LocalSettings().Remove("PeakShift_Enabled");
        if (c.stored) {
            SetLocal("PeakShift_Enabled", c.stored);
        }
        UseOptionSet(3, c.value);
        WritePeakShift(c.week);
        BatteryChargeViewModel model;
        EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), c.code);
        EXPECT_EQ(Setting("PeakShift_Enabled"), c.after);
    }
}

TEST_F(ChargeDecisionTest, MakerManagedWithIntelligentChargingFollowsWhatTheDataCollectionReached)
{
    // Of the values tried, "Never" and "false" give the intelligent-charging tasks, while "Once"
    // and the lower-case "never" give the peak-shift task. The comparison is therefore
    // case-sensitive.
    struct Case {
        const char* collection;
        bool icsTasks;
    };
    // "never" is neither "false" nor "Never".
    for (const Case& c : {Case{"Once", false}, Case{"Never", true}, Case{"false", true}, Case{"never", false}}) {
        SCOPED_TRACE(c.collection);
        UseOptionSet(1);
        WritePeakShift(false);
        WriteWeek(false);
        WriteWeek(false, true);
        SetLocal("ICSChanged", "true");
        SetLocal("ICS_ToggleStatus", "true");
        SetLocal("DataCollectionDone", c.collection);
        // Both kinds of task are cleared so that a registration from the previous value cannot
        // satisfy the checks of this one.
        CommonViewModel::UnRegisterBackgroundICS();
        CommonViewModel::UnRegisterBackgroundPeakShiftTask();
        BatteryChargeViewModel model;
        EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 3);
        EXPECT_EQ(HasIcsTasks(), c.icsTasks);
        // Exactly one kind of task is registered: the two exclude each other.
        EXPECT_EQ(HasPeakShiftTask(), !c.icsTasks);
        EXPECT_EQ(Setting("PeakShift_Enabled"), "false");
        EXPECT_EQ(Setting("DataCollectionDone"), c.collection);
    }
}

TEST_F(ChargeDecisionTest, AWeekWithATimeTurnsIntelligentChargingOn)
{
    UseOptionSet(1);
    WritePeakShift(false);
    // The time in the firmware's week outweighs the stored switch, which is "false" below: the
    // decision turns it to "true" and moves DataCollectionDone to "MoreThanOnce". ICSChanged is
    // already set, so the one-time switch-on cannot be the cause.
    WriteWeek(true);
    SetLocal("ICSChanged", "true");
    SetLocal("ICS_ToggleStatus", "false");
    BatteryChargeViewModel model;
    EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 3);
    EXPECT_TRUE(HasIcsTasks());
    EXPECT_FALSE(HasPeakShiftTask());
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Setting("DataCollectionDone"), "MoreThanOnce");
}

TEST_F(ChargeDecisionTest, TheFirstDecisionSwitchesIntelligentChargingOnOnce)
{
    TestClock().SetAutoAdvance(true); // no engine: the probe gives up after its time-out
    UseOptionSet(1);
    WritePeakShift(false);
    BatteryChargeViewModel model;
    EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 3);
    // The test stores neither key itself; the decision sets both, and they stay "true" although no
    // engine answered. The code is 3 all the same, and the failed probe shows only as the single
    // toast.
    EXPECT_EQ(Setting("ICSChanged"), "true");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Platform::Notifications::ReadNotificationRecord().Toasts.size(), 1u);
    EXPECT_EQ(Setting("PeakShift_Enabled"), "false");
}

TEST_F(ChargeDecisionTest, OnTheAppServiceRoadAManagedPlatformReadsNothingAndAFailingReplyGivesNone)
{
    CloseInProcessRoad();
    {
        // A week reply without its days is an error inside the decision.
        ScriptedDesktopComponent component([](const Platform::ValueSet& request) {
            Platform::ValueSet reply;
            const auto name = request.TryGetString("value").value_or("");
            // Monday has no timespan and the other six days are absent, so reading the week fails.
            // That error makes the code 5, where the stored flag alone would have given 4.
            reply.Insert("response", std::string(name == "PowerControl.PeakShift"
                                                     ? "<GetPeakShiftTimesOutput><Output><Data><Monday/></Data>"
                                                       "</Output></GetPeakShiftTimesOutput>"
                                                     : "Let Norvik manage my battery charging"));
            reply.Insert("qev", std::string("False"));
            return reply;
        });
        SetLocal("PeakShift_Enabled", "true");
        BatteryChargeViewModel model;
        model.isICSSupported = false;
        EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 5);
    }
    // At status 6 nothing is read and the stored flag alone decides: "true", still kept from the
    // block above, gives 4, and "false" gives 5. The component of that block is gone by now, so no
    // reply could help.
    CommonViewModel::IsValidationFailure = 6;
    BatteryChargeViewModel managed;
    EXPECT_EQ(managed.GetCurrentBatteryModeSelection().get(), 4);
    EXPECT_FALSE(managed.data.has_value());
    SetLocal("PeakShift_Enabled", "false");
    EXPECT_EQ(managed.GetCurrentBatteryModeSelection().get(), 5);
}

// An empty health-manager reply is a value like any other: the decision still
// brings the stored peak-shift flag in line with the firmware's week. Only a
// read that delivered nothing skips the resync.
TEST_F(ChargeDecisionTest, AnEmptyHealthManagerReplyStillResyncsThePeakShiftFlag)
{
    CloseInProcessRoad();
    // All seven days are written out, because a week without its days is an error. Only Wednesday
    // has a time, which is enough for the week to count as set.
    std::string week = "<GetPeakShiftTimesOutput><Output><Data>";
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        // Converted to a string because comparing two character pointers would compare addresses.
        const bool window = std::string(day) == "Wednesday";
        week += std::string("<") + day + "><Timespan>" + (window ? "<Start>17:00</Start><Stop>20:00</Stop>" : "") +
                "</Timespan></" + day + ">";
    }
    week += "</Data></Output></GetPeakShiftTimesOutput>";
    struct Case {
        const char* name;
        bool answered; // false: a reply without its managed flag, so the read fails
        std::int32_t code;
        const char* flag;
    };
    // With the empty reply the week is still consulted: its Wednesday time sets the flag to
    // "true", registers the task and gives 4. With the failed read the flag stays unset, which
    // reads as "false", and the code is 5.
    const Case cases[] = {{"empty reply", true, 4, "true"}, {"failed read", false, 5, "false"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::ApplicationData::LocalSettings().Remove("PeakShift_Enabled");
        CommonViewModel::UnRegisterBackgroundPeakShiftTask();
        ScriptedDesktopComponent component([&](const Platform::ValueSet& request) {
            const bool schedule = request.TryGetString("value").value_or("") == "PowerControl.PeakShift";
            Platform::ValueSet reply;
            reply.Insert("response", schedule ? week : std::string());
            // The schedule reply keeps its managed flag in both cases, so only the read of the
            // health value fails.
            if (schedule || c.answered) {
                reply.Insert("qev", std::string("False"));
            }
            return reply;
        });
        BatteryChargeViewModel model;
        EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), c.code);
        EXPECT_EQ(model.data.has_value(), c.answered);
        EXPECT_EQ(Setting("PeakShift_Enabled"), c.flag);
        EXPECT_EQ(HasPeakShiftTask(), c.answered);
    }
}

// A week that does not read is told on the console; the week read before stays.
TEST_F(ChargeDecisionTest, AnUnreadableWeekIsToldOnTheConsoleAndKeepsTheWeekBefore)
{
    CloseInProcessRoad();
    // A sound root without its Output.
    ScriptedDesktopComponent component([](const Platform::ValueSet& request) {
        // The root has to fit the command asked for, or the reply would fail for another reason
        // than its lacking Output.
        const bool charging = request.TryGetString("value").value_or("") == PowerConstants::IntelligentSchedulerCommand;
        const std::string root = charging ? "GetIntelligentChargeSchedulerOutput" : "GetIntelligentHibernateTimesOutput";
        Platform::ValueSet reply;
        reply.Insert("response", "<" + root + " xmlns=\"schemas-norvik-com.krel\"/>");
        reply.Insert("qev", std::string("False"));
        return reply;
    });
    struct Case {
        const char* name;
        Platform::Task<void> (BatteryChargeViewModel::*read)();
        const char* line;
    };
    // Pointers to members let one loop drive both readers, which share a signature. The console
    // lines are compared character for character, so changing a message means changing it here
    // too.
    const Case cases[] = {
        {"charging week", &BatteryChargeViewModel::GetPowerValueForICS,
         "Exception in Get Power Vlaue For ICS the schedule reply has no Output"},
        {"hibernate week", &BatteryChargeViewModel::GetPowerValueForIHS, "Exception in Get Power Value For IHS the schedule reply has no Output"},
    };
    Platform::Testing::CaptureConsoleLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatteryChargeViewModel model;
        // A Monday put in beforehand makes the kept week visible: a reader that cleared or
        // replaced it before failing would lose this day.
        model.currentData.emplace().Monday.emplace();
        // Captured lines add up over both passes, so the test compares against the count before
        // the call and expects exactly one more.
        const auto before = Platform::Testing::CapturedConsoleLines().size();
        (model.*c.read)().get();
        const auto lines = Platform::Testing::CapturedConsoleLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.line);
        ASSERT_TRUE(model.currentData);
        EXPECT_TRUE(model.currentData->Monday);
    }
}

TEST_F(ChargeDecisionTest, TheTwoSettingsReadersKeepTheirOwnWordForMissing)
{
    BatteryChargeViewModel model;
    // The two readers differ in case for a missing or empty key: "false" here, "False" from
    // GetSettings. Code that compares their results has to match the reader it uses.
    EXPECT_EQ(BatteryChargeViewModel::GetChargeSettings("NoSuchKey"), "false");
    EXPECT_EQ(BatteryChargeViewModel::GetChargeSettings(""), "false");
    EXPECT_EQ(model.GetSettings("NoSuchKey"), "False");
    EXPECT_EQ(model.GetSettings(""), "False");
    SetLocal("Mixed", "TrUe");
    // Stored text comes back as it was written, without any change of case.
    EXPECT_EQ(BatteryChargeViewModel::GetChargeSettings("Mixed"), "TrUe");
    Platform::ApplicationData::LocalSettings().Insert("Flag", true);
    // The value was stored as a boolean, not as text, and is rendered with a capital letter.
    EXPECT_EQ(model.GetSettings("Flag"), "True");
    EXPECT_EQ(Setting("ICS_Supported"), "false"); // written by the constructor
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
