/*
 * Drives PeakShiftHelper's pass over the weekday's peak-shift window and its monthly heartbeat
 * event. A pass compares the window held by the firmware with the day record in the local
 * settings, looks at the clock, battery and roaming thresholds, and then shows, schedules or
 * withdraws toasts and tiles. The tests arrange those inputs first, run a pass and read the
 * notification record and the stored day record back. The heartbeat tests leave the firmware out
 * and give the helper a recording analytics session instead.
 */
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/winrt/Culture.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Platform/winrt/NotificationContent.h"
#include "Platform/winrt/TileNotifications.h"
#include "Platform/winrt/ToastNotifications.h"

#include <cstdlib>
#include <regex>

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::PeakShiftHelper;
using Platform::ApplicationDataCompositeValue;
namespace N = Platform::Notifications;

using namespace std::chrono_literals;

// Counted in days from Sunday 20-12-2026, so the tests run on 21-12-2026 and the heartbeat stamp
// reads "12-2026".
constexpr int kMonday = 1;

// Fixture for passes at Monday 10:00 with a charging battery. Whether a window is ahead, running
// or over in a test follows from comparing its times with 10:00.
class PeakShiftTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        // No package resources: the notices use their English texts.
        std::filesystem::create_directories(Root() / "appx");
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
        // The battery status has to allow notices: with NotPresent a forced end is held back, as a
        // test below shows.
        SetBattery(Platform::Power::BatteryStatus::Charging);
        SetLocalTime(kMonday, 10, 0);
    }

    void TearDown() override
    {
        ::unsetenv("NORVIK_PACKAGE_CONTENT");
        // Undoes the culture of the Finnish test, so that later tests read and write times in the
        // usual form.
        ASSERT_TRUE(Platform::SetCurrentCulture("en-US"));
        FirmwareBackgroundTest::TearDown();
    }

    // The charge is fixed at 25000 of 50000 mWh, so callers vary nothing but the status. The
    // percentage compared with the threshold is set separately, through SetThresholds.
    static void SetBattery(Platform::Power::BatteryStatus status)
    {
        Platform::Power::BatteryReport report;
        report.Status = status;
        report.FullChargeCapacityInMilliwattHours = 50000;
        report.RemainingCapacityInMilliwattHours = 25000;
        Platform::Power::SetAggregateBatteryReportForTest(report);
    }

    // The firmware's peak-shift week: the days named get their window, the others none.
    void WritePeakWeek(const std::map<std::string, std::pair<const char*, const char*>>& days)
    {
        // Every day gets a Timespan, but Start and Stop are filled just for the days in the map.
        // An empty map therefore writes a whole week without windows, which replaces any window
        // written earlier.
        Helpers::PowerControl::Data week;
        Helpers::Records::ForEachDay(week, [&days](std::string_view name, auto& day) {
            auto& times = day.emplace().Timespan.emplace();
            if (const auto found = days.find(std::string(name)); found != days.end()) {
                times.Start = found->second.first;
                times.Stop = found->second.second;
            }
        });
        // The week takes the same way as a real request: serialized to XML, then sent through
        // ServiceSetKrel. An empty reply means the request was not carried out, so it fails the
        // test here, before a pass could run on the wrong week.
        AmporaClientLibrary::Helpers::PowerControl::SetPeakShiftTimesInput request;
        request.Input.emplace().Data = week;
        const std::string document = Helpers::XmlHelper::SerializeToXmlString(request, Helpers::TextEncoding::Utf8, true);
        ASSERT_FALSE(
            BraxisAccess::AppServiceAccess::Instance().ServiceSetKrel("PowerControl.PeakShift", document).get().empty());
    }

    // Stores the record an earlier pass would have left for the day, replacing what is there. Both
    // marks default to true, the state in which the day's notices count as dealt with.
    static void StoreRecord(const char* day, const char* start, const char* end, bool startNotified = true,
                            bool endNotified = true)
    {
        // The times go in as std::string because they are read back with std::get<std::string>,
        // which throws for any other alternative.
        ApplicationDataCompositeValue record{{"starttime", std::string(start)},
                                             {"endtime", std::string(end)},
                                             {"startnotified", startNotified},
                                             {"endnotified", endNotified}};
        Platform::ApplicationData::LocalSettings().Insert(day, record);
    }

    // Gives nullopt when the day has no record. A value of another type, such as the plain text
    // stored in the failure test, makes std::get throw.
    static std::optional<ApplicationDataCompositeValue> Record(const char* day)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(day);
        if (!value) {
            return std::nullopt;
        }
        return std::get<ApplicationDataCompositeValue>(*value);
    }

    // New_ThresholdValue is stored as text while the other two are numbers, which lets a test
    // store a text that is no number.
    static void SetThresholds(std::uint32_t threshold, const char* newThreshold, std::uint32_t battery)
    {
        auto roaming = Platform::ApplicationData::RoamingSettings();
        roaming.Insert("ThresholdValue", threshold);
        roaming.Insert("New_ThresholdValue", std::string(newThreshold));
        roaming.Insert("BatteryPercent", battery);
    }

    // Delivery lies ten hours ahead, 20:00 for a test at 10:00, so the toast is still pending when
    // a pass looks at the schedule.
    static void ScheduleOther(const char* id)
    {
        auto document = N::ToastNotificationManager::GetTemplateContent(N::ToastTemplateType::ToastText02);
        N::ScheduledToastNotification toast(document, Platform::LocalDateTime::FromTimePoint(Platform::GetClock().LocalNow() + std::chrono::hours(10)));
        toast.Id = id;
        N::ToastNotificationManager::CreateToastNotifier().AddToSchedule(toast);
    }

    static N::NotificationRecord Notified() { return N::ReadNotificationRecord(); }

    // Ids are in the order of the notification record, and the comparisons below depend on that
    // order.
    static std::vector<std::string> ScheduledIds()
    {
        std::vector<std::string> ids;
        for (const auto& toast : Notified().ScheduledToasts) {
            ids.push_back(toast.Id);
        }
        return ids;
    }

    // A new helper is made for each pass, so what carries over between two passes lies in the
    // settings, the firmware, the notification record and static members. The access flag is
    // checked after construction, since a pass without the firmware would not test the window
    // comparison.
    static void Pass()
    {
        PeakShiftHelper helper;
        ASSERT_TRUE(PeakShiftHelper::IsBraxisAccess);
        helper.ValidateTileAndNotification();
    }
};

// The firmware window equals the stored one in both halves, so the battery alone decides: 30
// against a threshold of 40 ends the pass early, 50 lets it go on.
TEST_F(PeakShiftTest, AnUnchangedWindowWithTheThresholdAboveTheBatteryEndsThePassUntilTheBatteryPassesIt)
{
    WritePeakWeek({{"Monday", {"12:00", "14:00"}}});
    StoreRecord("Monday", "12:00", "14:00");
    SetThresholds(40, "40", 30);
    Pass();
    EXPECT_EQ(PeakShiftHelper::thresholdValue, 40u);
    // Nothing shown and nothing scheduled, even though 12:00 and 14:00 are both still ahead.
    const auto quiet = Notified();
    EXPECT_TRUE(quiet.Toasts.empty());
    EXPECT_TRUE(quiet.ScheduledToasts.empty());
    EXPECT_TRUE(quiet.TileUpdates.empty());
    EXPECT_TRUE(quiet.ScheduledTiles.empty());

    SetThresholds(40, "40", 50);
    Pass();
    // At 10:00 both ends of the window are in the future, so the start (111) and the end (222) are
    // scheduled, with one tile for each.
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast111", "KOVAToast222"}));
    EXPECT_EQ(Notified().ScheduledTiles.size(), 2u);
    const auto record = Record("Monday");
    ASSERT_TRUE(record);
    // The marks are set already when the notices are scheduled, not when they are delivered.
    EXPECT_EQ(std::get<bool>(record->at("startnotified")), true);
    EXPECT_EQ(std::get<bool>(record->at("endnotified")), true);
    EXPECT_EQ(std::get<std::string>(record->at("starttime")), "12:00");
}

// With a start of 10:00 and a clock of 10:00 the start notice is shown directly, and just the end
// at 14:00 goes into the schedule.
TEST_F(PeakShiftTest, TheStartMinuteShowsTheStartNowAndSchedulesTheEnd)
{
    WritePeakWeek({{"Monday", {"10:00", "14:00"}}});
    // Sunday is stored with both marks set, so that their clearing by Monday's pass can be seen.
    StoreRecord("Sunday", "08:00", "09:00");
    Pass();
    const auto notified = Notified();
    ASSERT_EQ(notified.Toasts.size(), 1u);
    EXPECT_EQ(notified.Toasts[0].Tag, "KOVAToastSrt");
    EXPECT_NE(notified.Toasts[0].Xml.find("In Charging Scheduler"), std::string::npos);
    // The start notice opens a page when tapped; the end notice checked below carries no launch
    // attribute.
    EXPECT_NE(notified.Toasts[0].Xml.find("launch=\"HamHomePage.xaml\""), std::string::npos);
    ASSERT_EQ(notified.ScheduledToasts.size(), 1u);
    EXPECT_EQ(notified.ScheduledToasts[0].Id, "KOVAToast222");
    EXPECT_EQ(notified.ScheduledToasts[0].Tag, "KOVAToastEnd");
    EXPECT_EQ(notified.ScheduledToasts[0].SnoozeIntervalSeconds, 60u);
    EXPECT_EQ(notified.ScheduledToasts[0].MaximumSnoozeCount, 1u);
    EXPECT_EQ(notified.ScheduledToasts[0].Xml.find("launch"), std::string::npos);
    EXPECT_NE(notified.ScheduledToasts[0].Xml.find("Charging Scheduler Ended"), std::string::npos);
    // The number in a tile tag is not fixed, so any value from 0 to 999 without leading zeros is
    // accepted.
    const std::regex tileTag("KOVATile(0|[1-9][0-9]{0,2})");
    ASSERT_EQ(notified.TileUpdates.size(), 1u);
    EXPECT_TRUE(std::regex_match(notified.TileUpdates[0].Tag, tileTag)) << notified.TileUpdates[0].Tag;
    ASSERT_EQ(notified.ScheduledTiles.size(), 1u);
    EXPECT_TRUE(std::regex_match(notified.ScheduledTiles[0].Tag, tileTag)) << notified.ScheduledTiles[0].Tag;
    EXPECT_NE(notified.TileUpdates[0].Xml.find("Assets/Square71x71Logo.png"), std::string::npos);
    // Other weekdays lose their marks; today's record has the firmware's window, both marks set.
    EXPECT_EQ(std::get<bool>(Record("Sunday")->at("startnotified")), false);
    const auto today = Record("Monday");
    ASSERT_TRUE(today);
    EXPECT_EQ(std::get<std::string>(today->at("endtime")), "14:00");
    EXPECT_EQ(std::get<bool>(today->at("startnotified")), true);
    EXPECT_EQ(std::get<bool>(today->at("endnotified")), true);
}

// With 08:00 to 09:00 at 10:00 both times are past: nothing is shown or scheduled, yet the record
// is written with its start mark set.
TEST_F(PeakShiftTest, APastEndIsOverAndTheEndMinuteIsAhead)
{
    WritePeakWeek({{"Monday", {"08:00", "09:00"}}});
    Pass();
    EXPECT_TRUE(Notified().Toasts.empty());
    EXPECT_TRUE(Notified().ScheduledToasts.empty());
    EXPECT_EQ(std::get<bool>(Record("Monday")->at("startnotified")), true);

    // An end before the start: at the end minute the case is ahead, and the end, due now, is refused.
    WritePeakWeek({{"Monday", {"11:00", "10:00"}}});
    // Without this the second pass would start from the 08:00 to 09:00 record of the first and
    // compare the new window with it.
    Platform::ApplicationData::LocalSettings().Remove("Monday");
    Pass();
    // Just the start at 11:00 remains in the schedule.
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast111"}));
}

// Two ways of withdrawing are told apart. RemoveScheduledNotifications picks toasts by their id
// but clears tiles whatever their tag, while an end notice shown during a pass empties the whole
// toast schedule.
TEST_F(PeakShiftTest, AnEndNoticeNowWithdrawsEveryScheduledToastButTheRemovalOnlyThePeakShiftOnes)
{
    ScheduleOther("ICSToast111");
    ScheduleOther("KOVAToast111");
    ScheduleOther("KOVAToast222");
    // This tile has a foreign tag and still disappears in the removal below.
    N::ScheduledTileNotification tile(N::TileContent{}.GetXml(), Platform::LocalDateTime::FromTimePoint(
                                                                     Platform::GetClock().LocalNow() + std::chrono::hours(1)));
    tile.Tag = "OtherTile";
    N::TileUpdateManager::CreateTileUpdaterForApplication().AddToSchedule(tile);
    PeakShiftHelper::RemoveScheduledNotifications();
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"ICSToast111"}));
    EXPECT_TRUE(Notified().ScheduledTiles.empty());

    // ICSToast111 is still pending from the first half, so the pass now meets one foreign toast
    // and one of its own.
    ScheduleOther("KOVAToast111");
    WritePeakWeek({});
    // The stored window 09:00 to 11:00 contains 10:00 while the firmware has none any more: the
    // running window was switched off, which calls for the end notice at once.
    StoreRecord("Monday", "09:00", "11:00");
    Pass();
    const auto notified = Notified();
    ASSERT_EQ(notified.Toasts.size(), 1u);
    EXPECT_EQ(notified.Toasts[0].Tag, "KOVAToastEnd");
    EXPECT_TRUE(notified.ScheduledToasts.empty());
    // With no window in the firmware the day record is deleted, not emptied.
    EXPECT_FALSE(Record("Monday"));
}

// At 10:00 the stored window 09:00 to 11:00 is running, but the firmware now says 12:00 to 13:00.
// The pass has to close the old window before it schedules the new one, because showing the end
// notice clears the toast schedule.
TEST_F(PeakShiftTest, AWindowMovedAwayFromNowEndsTheNoticeThenSchedulesTheNewOne)
{
    WritePeakWeek({{"Monday", {"12:00", "13:00"}}});
    StoreRecord("Monday", "09:00", "11:00");
    // The battery at 30 is below the threshold of 40, which stops a pass for an unchanged window;
    // a changed window goes through regardless.
    SetThresholds(40, "40", 30);
    Pass();
    const auto notified = Notified();
    ASSERT_EQ(notified.Toasts.size(), 1u);
    EXPECT_EQ(notified.Toasts[0].Tag, "KOVAToastEnd");
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast111", "KOVAToast222"}));
    // The record has taken over the firmware's window, so the next pass sees it as unchanged.
    EXPECT_EQ(std::get<std::string>(Record("Monday")->at("starttime")), "12:00");
}

// ForcePeakEnd is a request that outlives a pass: without a battery it stays true and nothing is
// shown, and the first pass with a battery shows the end notice and resets it to false.
TEST_F(PeakShiftTest, AForcedEndWaitsForABattery)
{
    Platform::ApplicationData::LocalSettings().Insert("ForcePeakEnd", true);
    SetBattery(Platform::Power::BatteryStatus::NotPresent);
    Pass();
    EXPECT_TRUE(Notified().Toasts.empty());
    EXPECT_EQ(std::get<bool>(*Platform::ApplicationData::LocalSettings().Lookup("ForcePeakEnd")), true);

    // Discharging is enough; the forced end does not need a charging battery.
    SetBattery(Platform::Power::BatteryStatus::Discharging);
    Pass();
    ASSERT_EQ(Notified().Toasts.size(), 1u);
    EXPECT_EQ(Notified().Toasts[0].Tag, "KOVAToastEnd");
    EXPECT_EQ(std::get<bool>(*Platform::ApplicationData::LocalSettings().Lookup("ForcePeakEnd")), false);
}

// Finnish writes times with dots, while the firmware's windows use colons. The hour and minute
// must still match, and the 42 seconds must not keep 10:00 from counting as the start minute.
TEST_F(PeakShiftTest, AFinnishCultureStillTakesTheCurrentHourAndMinute)
{
    ASSERT_TRUE(Platform::SetCurrentCulture("fi-FI"));
    SetLocalTime(kMonday, 10, 0, 42);
    WritePeakWeek({{"Monday", {"10:00", "14:00"}}});
    Pass();
    ASSERT_EQ(Notified().Toasts.size(), 1u);
    EXPECT_EQ(Notified().Toasts[0].Tag, "KOVAToastSrt");
}

// Three bad inputs in turn: a threshold that is no number, a text in place of the day record, and
// a stored time with a one-digit hour. None may escape from the pass, schedule a toast or change
// the stored marks.
TEST_F(PeakShiftTest, FailuresEndThePassAndKeepWhatWasStored)
{
    WritePeakWeek({{"Monday", {"12:00", "14:00"}}});
    StoreRecord("Monday", "12:00", "14:00");
    SetThresholds(40, "forty", 30);
    // Capturing starts before the first pass, as the final check compares the lines of all three.
    Platform::Testing::CaptureConsoleLines();
    Pass();
    EXPECT_TRUE(Notified().ScheduledToasts.empty());
    EXPECT_EQ(std::get<bool>(Record("Monday")->at("startnotified")), true);

    // A plain text replaces the record, so the pass finds a value of the wrong type under the
    // day's name.
    Platform::ApplicationData::LocalSettings().Insert("Monday", std::string("12:00"));
    Pass();
    EXPECT_TRUE(Notified().ScheduledToasts.empty());

    // "9:00" is refused although "09:00" is accepted. The marks are stored as false, so a pass
    // that set them before failing would show up.
    StoreRecord("Monday", "9:00", "14:00", false, false);
    Pass();
    EXPECT_TRUE(Notified().ScheduledToasts.empty());
    EXPECT_EQ(std::get<bool>(Record("Monday")->at("startnotified")), false);
    // Each failure is one line on the console.
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(), (std::vector<std::string>{"the roaming value New_ThresholdValue is not a number: forty",
                                                                   "the value stored under Monday is not a day record",
                                                                   "String '9:00' was not recognized as a valid DateTime."}));
}

// The reduced pass is called directly and takes its window from the stored record; this test
// writes no week to the firmware.
TEST_F(PeakShiftTest, TheReducedPassWorksFromTheStoredRecord)
{
    StoreRecord("Monday", "11:00", "12:00", false, false);
    PeakShiftHelper helper;
    // The settings are handed over here because the full pass, which the other tests use, is not
    // run.
    helper.localSettings = Platform::ApplicationData::LocalSettings();
    helper.ValidateTileAndNotificationKREL();
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast111", "KOVAToast222"}));
    EXPECT_TRUE(Notified().Toasts.empty());

    // The start at 09:00 is past but not marked as notified, and the end at 12:00 is ahead, so the
    // start notice is made up for immediately.
    StoreRecord("Monday", "09:00", "12:00", false, true);
    helper.ValidateTileAndNotificationKREL();
    ASSERT_EQ(Notified().Toasts.size(), 1u);
    EXPECT_EQ(Notified().Toasts[0].Tag, "KOVAToastSrt");
}

// Runs the registered task as the host would, three times: first without consent, then with it,
// then again in the same month.
TEST_F(PeakShiftTest, TheTaskWaitsThenPassesAndSendsTheHeartbeatOnceAMonthWithConsent)
{
    Platform::Background::BackgroundTaskHost host;
    RegisterEntryPoints(host);
    // The wait is in real time and covers just this run; a failed assertion leaves the lambda, not
    // the test.
    auto runTask = [&host] {
        const auto run = host.Run("Norvik.AmporaBackgroundTask.TilePushUpdateService");
        ASSERT_TRUE(run && run->WaitForCompletion(1000ms));
        EXPECT_FALSE(run->Failure());
    };
    WritePeakWeek({{"Monday", {"12:00", "14:00"}}});
    runTask();
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast111", "KOVAToast222"}));
    // The two seconds pass on the test clock, which records each sleep, so the wait is checked
    // without spending the time.
    const auto sleeps = TestClock().Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 2000ms), sleeps.end());
    // Every permission Unknown: no consent, no event.
    EXPECT_FALSE(Local("heartbeat"));
    EXPECT_TRUE(service.Analytics().Inbox().Collects().empty());

    // The event takes its id from this setting, and one accepted permission is enough for consent.
    SetLocal("UniqueEventId", "5b0c4d8e-1f6a-4c1e-9d7b-2a3f4e5d6c7b");
    ASSERT_EQ(service.Analytics().Consent().SetPermissions({{"support", "Accepted"}}, ""),
              Simulators::Service::ConsentRecord::Write::Stored);
    runTask();
    EXPECT_EQ(Local("heartbeat"), "12-2026");
    const auto collects = service.Analytics().Inbox().Collects();
    ASSERT_EQ(collects.size(), 1u);
    EXPECT_NE(collects[0].dump().find("heartbeat"), std::string::npos) << collects[0].dump();
    // The stored stamp "12-2026" equals the current month, so the third run adds no event.
    runTask();
    EXPECT_EQ(service.Analytics().Inbox().Collects().size(), 1u);
}

// An analytics session that keeps what it was given.
class RecordingSession : public Analytics::Session::IAnalyticsSession {
public:
    // Left empty, GetConsent still reports success but hands out no consent, the first case of the
    // consent test.
    std::optional<Analytics::Consent::ConsentObject> consent;
    int registered = 0;
    int sent = 0;
    // Returned by CollectEvent; anything but 0 stands for a failed collection.
    std::int32_t collectResult = 0;
    std::vector<Analytics::PeakShiftTempDataClasses> events;

    // The comma expression counts the call and returns 0 for success.
    std::int32_t RegisterDataClass(const Analytics::DataClassType*) override { return ++registered, 0; }
    std::int32_t RegisterDataClass(const std::vector<const Analytics::DataClassType*>*) override
    {
        return ++registered, 0;
    }
    std::int32_t CollectEvent(const Analytics::BaseDataClass* event) override
    {
        // The event is copied because the pointer is not known to outlive the call. It has to be a
        // PeakShiftTempDataClasses, the one type the heartbeat uses.
        events.push_back(*dynamic_cast<const Analytics::PeakShiftTempDataClasses*>(event));
        return collectResult;
    }
    std::int32_t SendEvents() override { return ++sent, 0; }
    std::int32_t GetConsent(std::optional<Analytics::Consent::ConsentObject>& out) override
    {
        out = consent;
        return 0;
    }
    std::int32_t SetConsent(const Analytics::Consent::ProcessingPermissions&) override { return 0; }
    std::int32_t GetPrivacyDocuments(std::optional<Analytics::Consent::PrivacyDocuments>&) override { return 0; }
};

// Fixture that calls the heartbeat methods directly. The test and the helper share one session, so
// what the helper sends can be read from session_ afterwards.
class HeartbeatTest : public BackgroundTest {
protected:
    void SetUp() override
    {
        BackgroundTest::SetUp();
        SetLocalTime(kMonday, 10, 0);
        helper_.analyticsSession = session_;
        helper_.localSettings = Platform::ApplicationData::LocalSettings();
    }

    // Replaces any earlier consent. Passing nullopt gives a consent object without permissions,
    // which differs from having no consent at all.
    void Consent(std::optional<Analytics::Consent::ProcessingPermissions> permissions)
    {
        session_->consent.emplace().ProcessingPermissions = permissions;
    }

    std::shared_ptr<RecordingSession> session_ = std::make_shared<RecordingSession>();
    PeakShiftHelper helper_;
};

// Goes from nothing to enough: no consent object, no permissions in it, permissions all unset, and
// finally one accepted beside two rejected.
TEST_F(HeartbeatTest, ConsentNeedsOneAcceptedPermissionAndAbsentOnesAreNotAccepted)
{
    using Analytics::Consent::ProcessingPermissionValue;
    EXPECT_FALSE(helper_.ConsentPermissionCheck());
    Consent(std::nullopt);
    EXPECT_FALSE(helper_.ConsentPermissionCheck());
    Analytics::Consent::ProcessingPermissions permissions;
    Consent(permissions);
    EXPECT_FALSE(helper_.ConsentPermissionCheck());
    permissions.Marketing = ProcessingPermissionValue::Rejected;
    permissions.ProductEnhancement = ProcessingPermissionValue::Rejected;
    permissions.Support = ProcessingPermissionValue::Accepted;
    Consent(permissions);
    EXPECT_TRUE(helper_.ConsentPermissionCheck());
}

// The session holds no consent here and the event still goes out: ValidateHeartBeat does not ask,
// so ConsentPermissionCheck has to come before it.
TEST_F(HeartbeatTest, WithoutAStampTheEventIsSentAndThisMonthIsStored)
{
    SetLocal("UniqueEventId", "install-7");
    helper_.ValidateHeartBeat();
    ASSERT_EQ(session_->events.size(), 1u);
    const auto& event = session_->events[0];
    EXPECT_EQ(event.EventId, "install-7");
    EXPECT_EQ(event.EventCategory, "Status");
    EXPECT_EQ(event.EventType, "Config");
    EXPECT_EQ(event.EventName, "AppState");
    // IsPeakenabled is not stored in this test, and a missing value counts as disabled.
    EXPECT_EQ(event.EventPar1, "Disabled");
    EXPECT_EQ(event.EventPar2, "heartbeat");
    EXPECT_FALSE(event.EventPar3);
    EXPECT_EQ(session_->sent, 1);
    EXPECT_EQ(Local("heartbeat"), "12-2026");
}

TEST_F(HeartbeatTest, ThisMonthsStampSendsNothingAndAFailedCollectionStoresNothing)
{
    // The stamp is set on the helper and not in the settings, so the last check can tell whether
    // anything was stored.
    helper_.heartbeatStamp = "12-2026";
    helper_.ValidateHeartBeat();
    EXPECT_EQ(session_->registered, 0);
    EXPECT_TRUE(session_->events.empty());

    helper_.heartbeatStamp = "11-2026";
    // The session keeps the event before returning 5, hence one event in the list, but SendEvents
    // is not reached and no stamp is written. The month stays open for another try.
    session_->collectResult = 5;
    Platform::ApplicationData::LocalSettings().Insert("IsPeakenabled", true);
    helper_.ValidateHeartBeat();
    ASSERT_EQ(session_->events.size(), 1u);
    EXPECT_EQ(session_->events[0].EventPar1, "Enabled");
    EXPECT_EQ(session_->sent, 0);
    EXPECT_FALSE(Local("heartbeat"));
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
