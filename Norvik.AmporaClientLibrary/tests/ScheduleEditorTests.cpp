/*
 * Tests the schedule editor from the text of a single row up to loading and applying a whole week.
 * Most tests talk to a scripted desktop component that serves a schedule and a threshold and
 * records writes; the last one loads from the firmware in process. Loads and applies finish
 * asynchronously, so tests either pump a manual dispatcher or wait for a known number of
 * completion events. The load also compares the firmware's week with copies in local settings,
 * which is why the clock is fixed at a Monday morning.
 */
#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PowerSettingsValidator.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/async/Dispatcher.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Model::SelectedPeak;
using ViewModel::SetBatteryScheduleViewModel;
using Composite = Platform::ApplicationDataCompositeValue;

// The desktop component's side of the schedule page: the schedule and the
// threshold it serves, and what it was asked to write.
class ScheduleEditorTest : public ScriptedLibraryTest {
protected:
    void SetUp() override
    {
        ScriptedLibraryTest::SetUp();
        // Monday 2030-01-07, 11:15 local time.
        TestClock().SetUtcNow(Platform::LocalDateTime{2030, 1, 7, 11, 15}.ToTimePoint());
        // Answers each message from the fixture's fields. Tests change those fields and read the
        // writes from their own thread, so the fields are used and the reply is built under the
        // mutex.
        component = std::make_unique<ScriptedDesktopComponent>([this](const Platform::ValueSet& message) {
            const auto request = message.TryGetString("request").value_or("");
            const auto value = message.TryGetString("value").value_or("");
            std::lock_guard lock(mutex);
            if (request == "setKrel") {
                writes.emplace_back(value, message.TryGetString("setvalue").value_or(""));
                // A threshold write changes what the next read returns, so read-backs see the new
                // value. A schedule write is recorded but leaves the served schedule alone; a test
                // that expects a changed week must set it itself.
                if (value == "PowerControl.BatterySwitchThreshold") {
                    threshold = message.TryGetString("setvalue").value_or("");
                }
            }
            Platform::ValueSet reply;
            // Anything that is not the schedule is answered with the threshold text, including the
            // replies to threshold writes.
            reply.Insert("response", value == "PowerControl.PeakShift" ? schedule : threshold);
            reply.Insert("qev", std::string(managed ? "True" : "False"));
            return std::optional<Platform::ValueSet>(reply);
        });
    }

    void TearDown() override
    {
        // The component's callback uses this fixture's fields, so it is dropped before the base
        // class tears down the rest.
        component.reset();
        ScriptedLibraryTest::TearDown();
    }

    // Writes the seven days from Sunday to Saturday, whatever the map holds. A day missing from
    // the map still gets its element, with an empty time span, which the load shows as an empty
    // row.
    static std::string Schedule(const std::map<std::string, std::pair<std::string, std::string>>& days)
    {
        std::string xml = "<GetPeakShiftTimesOutput><Output><Data>";
        for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
            xml += std::string("<") + day + "><Timespan>";
            if (const auto found = days.find(day); found != days.end()) {
                xml += "<Start>" + found->second.first + "</Start><Stop>" + found->second.second + "</Stop>";
            }
            xml += std::string("</Timespan></") + day + ">";
        }
        return xml + "</Data></Output></GetPeakShiftTimesOutput>";
    }

    // Blocks until the load task ends. A rewrite of an out-of-range threshold may still be under
    // way then, so tests that depend on it wait for its completion separately.
    std::shared_ptr<SetBatteryScheduleViewModel> LoadedEditor()
    {
        auto editor = std::make_shared<SetBatteryScheduleViewModel>();
        editor->GetCurrentPeakShiftAndThresholdValues().get();
        return editor;
    }

    // Returns a copy taken under the lock, so the caller can walk it while the component goes on
    // recording.
    std::vector<std::pair<std::string, std::string>> Writes()
    {
        std::lock_guard lock(mutex);
        return writes;
    }

    // A missing key and a key holding another type both give no value, so a test sees the entry
    // just when it is a composite.
    static std::optional<Composite> Stored(const char* key)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
        if (!value || !std::holds_alternative<Composite>(*value)) {
            return std::nullopt;
        }
        return std::get<Composite>(*value);
    }

    // False covers three states: key missing, another type, or stored as false. A test that must
    // tell them apart has to look the key up itself.
    static bool Flag(const char* key)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
        return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
    }

    std::mutex mutex;
    std::string schedule = Schedule({});
    std::string threshold = "50";
    bool managed = false;
    std::vector<std::pair<std::string, std::string>> writes;
    std::unique_ptr<ScriptedDesktopComponent> component;
};

// Watches an editor started on this test's UI thread: every property change,
// row validation and completion, and whether any of them ran elsewhere.
class UiThreadWatch {
public:
    // The handlers hold this object's address, so the watch must not be moved. The row and
    // completion events are class-wide, so other live editors would be counted as well; use one
    // editor per watch.
    UiThreadWatch(std::shared_ptr<Platform::Dispatcher> ui, SetBatteryScheduleViewModel& editor) : ui_(std::move(ui))
    {
        changed_ = editor.AddPropertyChanged([this](const auto&, const auto&) { Note(); });
        rows_ = SelectedPeak::AddInputSelected([this](const auto&, const auto&) { Note(); });
        completed_ = SetBatteryScheduleViewModel::AddValueSetCompleted([this](const auto&) {
            Note();
            ++completions_;
        });
    }

    // Runs the UI thread's queue until `count` more completions were raised
    // since the watch began or the last pump ended (a reply that is already
    // there completes inline, before the pump starts), and `task`, if given,
    // has ended.
    void PumpUntilCompleted(int count, const Platform::Task<void>* task = nullptr)
    {
        // Counts from the end of the last pump rather than from now. With a count of 3 and two
        // completions already raised, the loop waits for one more instead of three.
        const int target = counted_ + count;
        // Both conditions are needed: the last completion may be raised before the load's task is
        // finished, and the caller goes on to get its result.
        while (completions_ < target || (task && !task->is_ready())) {
            ui_->RunPending();
            std::this_thread::yield();
        }
        // Runs what was queued behind the last completion, so late page changes are also checked
        // for their thread.
        ui_->RunPending();
        // Stores the target and not the current count, so a completion beyond it is credited to
        // the next pump.
        counted_ = target;
    }

    int OffThread() const { return offThread_; }

private:
    // Called from the three subscriptions, on whatever thread raised the event. The counters are
    // atomic because a wrong thread is exactly what this has to record.
    void Note()
    {
        if (!ui_->HasThreadAccess()) {
            ++offThread_;
        }
    }

    std::shared_ptr<Platform::Dispatcher> ui_;
    std::atomic<int> completions_{0};
    int counted_ = 0;
    std::atomic<int> offThread_{0};
    Platform::EventToken changed_, rows_, completed_;
};

TEST_F(ScheduleEditorTest, ALoadOverTheAppServiceChangesThePageOnlyOnItsUiThread)
{
    schedule = Schedule({{"Monday", {"08:00", "12:30"}}});
    threshold = "0"; // out of range: the load writes 15 and reads it back
    auto ui = Platform::Dispatcher::CreateManual();
    auto editor = std::make_shared<SetBatteryScheduleViewModel>();
    UiThreadWatch watch(ui, *editor);
    // The task is kept and not awaited at once: blocking this thread would stop the queue on which
    // the load has to finish.
    auto load = editor->GetCurrentPeakShiftAndThresholdValues();
    watch.PumpUntilCompleted(3, &load); // the threshold, the rows, the rewrite's read-back
    load.get();
    EXPECT_EQ(watch.OffThread(), 0) << "page state changed off the UI thread";
    ASSERT_EQ(editor->SelectedPeakList()->Size(), 7u);
    // The row text is built from the hour and minute as numbers, without leading zeros, so the
    // firmware's "08:00" becomes "8:0".
    EXPECT_EQ(editor->SelectedPeakList()->GetAt(1)->PeakStartTime(), "8:0");
    EXPECT_EQ(editor->ThresholdSliderValue(), 15);
    EXPECT_EQ(editor->krelThresholdValue, 15);
    EXPECT_TRUE(Stored("Monday").has_value()) << "the mirror was written";
}

TEST_F(ScheduleEditorTest, AnApplyOverTheAppServiceRefreshesThePageOnlyOnItsUiThread)
{
    auto ui = Platform::Dispatcher::CreateManual();
    auto editor = std::make_shared<SetBatteryScheduleViewModel>();
    UiThreadWatch watch(ui, *editor);
    auto load = editor->GetCurrentPeakShiftAndThresholdValues();
    // Two completions here, against three in the test above: the served threshold of 50 is in
    // range, so no rewrite and no read-back follow the load.
    watch.PumpUntilCompleted(2, &load);
    load.get();
    {
        std::lock_guard lock(mutex);
        schedule = Schedule({{"Friday", {"17:00", "20:30"}}}); // what the firmware holds after the write
    }
    auto friday = editor->SelectedPeakList()->GetAt(5);
    friday->SelectedStartTimeValue(17.0);
    // The digits after the point are minutes, not a fraction of an hour: 20.3 is 20:30.
    friday->SelectedEndTimeValue(20.3);
    editor->ThresholdSliderValue(70);
    editor->ApplyChargeSchedulerAndBatteryThresholdChanges();
    watch.PumpUntilCompleted(2); // the schedule's refresh and the threshold's read-back
    EXPECT_EQ(watch.OffThread(), 0) << "page state changed off the UI thread";
    EXPECT_EQ(editor->krelThresholdValue, 70);
    EXPECT_EQ(editor->SelectedPeakList()->GetAt(5)->PeakEndTime(), "20:30");
}

TEST_F(ScheduleEditorTest, TimeValuesBecomeRowTexts)
{
    // The fraction times 100 gives the minutes, and overflow carries: 17.75 is 17 hours and 75
    // minutes, so 18:15. An hour of 24 wraps to 0.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:0"}, {0.3, "0:30"}, {23.3, "23:30"}, {12.0, "12:0"}, {17.75, "18:15"}, {24.0, "0:0"}, {9.3, "9:30"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(SelectedPeak::ConvertDoubleTimeToString(value), text) << value;
    }
}

TEST_F(ScheduleEditorTest, RowValidatesItsWindowAndReportsIt)
{
    auto row = std::make_shared<SelectedPeak>();
    std::vector<bool> reported;
    // The event is shared by the rows of all editors, so the handler keeps just the reports sent
    // by this row.
    auto token = SelectedPeak::AddInputSelected(
        [&](const SelectedPeak& sender, const Model::ValidationEventArgs& e) {
            if (&sender == row.get()) {
                reported.push_back(e.IsValidInput);
            }
        });
    row->SelectedStartTimeValue(17.0);
    // An end equal to the start is already invalid. The row then shows an error and "--" for its
    // length, and reports invalid input to its listeners.
    row->SelectedEndTimeValue(17.0);
    EXPECT_EQ(row->ValidationEndErrorMessage(), "End time must be after start time");
    EXPECT_TRUE(row->EndErrorVisibility());
    EXPECT_EQ(row->PeakInterval(), "--");
    ASSERT_FALSE(reported.empty());
    EXPECT_FALSE(reported.back());

    // Correcting the end clears the error and fills in the length in hours: 17:00 to 20:30 is 3.5.
    row->SelectedEndTimeValue(20.3);
    EXPECT_EQ(row->ValidationEndErrorMessage(), "");
    EXPECT_EQ(row->PeakStartTime(), "17:0");
    EXPECT_EQ(row->PeakEndTime(), "20:30");
    EXPECT_EQ(row->PeakInterval(), "3.5");
    EXPECT_TRUE(reported.back());

    // A negative value counts as no choice. The error is set, but the row keeps its last good
    // start text, "17:0".
    row->SelectedStartTimeValue(-1);
    EXPECT_EQ(row->ValidationStartErrorMessage(), "Start time missing");
    EXPECT_EQ(row->PeakStartTime(), "17:0");
}

TEST_F(ScheduleEditorTest, FortyEightTimeChoices)
{
    // The list runs in half-hour steps from midnight, so the index is twice the hour, plus one for
    // the half: 24 is noon and 47 is 11:30 PM.
    const auto choices = SetBatteryScheduleViewModel::AddTimesCollection();
    ASSERT_EQ(choices->Size(), 48u);
    EXPECT_EQ(choices->GetAt(0), "12:00 AM");
    EXPECT_EQ(choices->GetAt(24), "12:00 PM");
    EXPECT_EQ(choices->GetAt(47), "11:30 PM");
}

TEST_F(ScheduleEditorTest, NewEditorShowsItsDefaults)
{
    // No load runs here, so these values come from construction alone. Apply and cancel stay
    // disabled until something is edited.
    SetBatteryScheduleViewModel editor;
    EXPECT_EQ(editor.ThresholdSliderValue(), 15);
    EXPECT_EQ(editor.ThresholdTextValue(), "15 %");
    EXPECT_EQ(editor.StartTime(), std::chrono::hours(17));
    EXPECT_EQ(editor.EndTime(), std::chrono::hours(20));
    EXPECT_EQ(editor.ErrorPowerSetting(), "");
    EXPECT_FALSE(editor.IsApplyCancelEnabled());
    ASSERT_EQ(editor.SelectedPeakList()->Size(), 7u);
    EXPECT_EQ(editor.SelectedPeakList()->GetAt(0)->PeakDay(), "Sunday");
}

TEST_F(ScheduleEditorTest, SliderRoundsThenStaysWithinWhatTheFirmwareReadsBack)
{
    SetBatteryScheduleViewModel editor;
    // Rounds to the nearest 5 first and limits afterwards: 17 goes to 15 and 18 to 20, while 98
    // rounds to 100 and is then brought down to 95.
    const std::pair<int, int> cases[] = {{14, 15}, {15, 15}, {17, 15}, {18, 20}, {97, 95}, {98, 95}, {99, 95}, {100, 95}};
    for (const auto& [value, shown] : cases) {
        editor.ThresholdSliderValue(value);
        EXPECT_EQ(editor.ThresholdSliderValue(), shown) << value;
    }
    EXPECT_EQ(editor.ThresholdTextValue(), "95 %");
}

TEST_F(ScheduleEditorTest, ManagedPlatformStillLoadsRowsAndThreshold)
{
    // Makes the component report the platform as managed. The page then shows a warning and
    // switches to managed mode, but rows and threshold are still loaded, with 42 shown as 40.
    managed = true;
    threshold = "42";
    schedule = Schedule({{"Monday", {"08:00", "12:30"}}});
    auto editor = std::make_shared<SetBatteryScheduleViewModel>();
    CommonViewModel::IsValidationFailure = 6; // as the validation left it
    editor->GetCurrentPeakShiftAndThresholdValues().get();
    EXPECT_EQ(editor->PeakWarning(), "Warning: Please contact your administrator to enable this menu in BIOS.");
    EXPECT_TRUE(editor->IsManagedMode());
    EXPECT_FALSE(editor->IsUnManagedVisibility());
    EXPECT_EQ(editor->ThresholdSliderValue(), 40);
    ASSERT_EQ(editor->SelectedPeakList()->Size(), 7u);
    EXPECT_EQ(editor->SelectedPeakList()->GetAt(1)->PeakStartTime(), "8:0");
}

TEST_F(ScheduleEditorTest, MissingCapabilityWithoutTheRoadAsksForTheDownloadAndReadsNothing)
{
    CommonViewModel::IsValidationFailure = 1;
    auto editor = std::make_shared<SetBatteryScheduleViewModel>();
    // Set again after construction, so that the load starts from this value whatever the
    // constructor did with it.
    CommonViewModel::IsValidationFailure = 1;
    editor->GetCurrentPeakShiftAndThresholdValues().get();
    EXPECT_EQ(editor->PeakWarning(), "Please download");
    EXPECT_TRUE(editor->IsPeakWarningKrelUrlVisibility());
    EXPECT_TRUE(editor->IsManagedMode());
    // The load must stop before it asks the component for anything, so no message may have
    // arrived.
    EXPECT_TRUE(component->Received().empty());
}

TEST_F(ScheduleEditorTest, MondayWindowFillsItsRowAndLeavesSixEmpty)
{
    schedule = Schedule({{"Monday", {"08:00", "12:30"}}});
    const auto editor = LoadedEditor();
    const auto& rows = *editor->SelectedPeakList();
    ASSERT_EQ(rows.Size(), 7u);
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        // Ids start at 1 while the list index starts at 0, and Sunday is first, so Monday is index
        // 1 with id 2.
        EXPECT_EQ(rows.GetAt(i)->Id(), static_cast<int>(i) + 1);
        if (i == 1) {
            EXPECT_EQ(rows.GetAt(i)->PeakStartTime(), "8:0");
            EXPECT_EQ(rows.GetAt(i)->PeakEndTime(), "12:30");
            EXPECT_EQ(rows.GetAt(i)->PeakInterval(), "4.5");
        } else {
            // An empty day has no start text at all, which is different from an empty or zero
            // time.
            EXPECT_FALSE(rows.GetAt(i)->PeakStartTime()) << i;
            EXPECT_EQ(rows.GetAt(i)->PeakInterval(), "--") << i;
        }
    }
    EXPECT_FALSE(editor->NoPeakSelected());
    EXPECT_TRUE(editor->isPeakEnabled);
}

TEST_F(ScheduleEditorTest, FirmwareThresholdIsNormalisedAndOnlyAnOutOfRangeOneRewritten)
{
    const struct {
        const char* firmware;
        int slider;
        // The text expected to be written back, or null for no write. 42 and 98 are adjusted on
        // the page only, while 0 and 100 are out of range and are replaced by 15. A firmware value
        // of 100 is thus treated differently from a slider value of 100, which becomes 95.
        const char* written;
    } cases[] = {{"42", 40, nullptr}, {"98", 95, nullptr}, {"0", 15, "15"}, {"100", 15, "15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        {
            std::lock_guard lock(mutex);
            threshold = c.firmware;
            writes.clear();
        }
        std::promise<void> rewritten;
        int completions = 0;
        auto token = SetBatteryScheduleViewModel::AddValueSetCompleted([&](const SetBatteryScheduleViewModel&) {
            // load's threshold, load's rows, then the rewrite's read-back
            if (++completions == 3) {
                rewritten.set_value();
            }
        });
        const auto editor = LoadedEditor();
        // The rewrite outlives the load, so reading the recorded writes before this wait could
        // miss it.
        if (c.written) {
            rewritten.get_future().wait();
        }
        EXPECT_EQ(editor->ThresholdSliderValue(), c.slider);
        std::vector<std::string> thresholdWrites;
        for (const auto& [name, value] : Writes()) {
            if (name == "PowerControl.BatterySwitchThreshold") {
                thresholdWrites.push_back(value);
            }
        }
        if (c.written) {
            EXPECT_EQ(thresholdWrites, std::vector<std::string>{c.written});
        } else {
            EXPECT_TRUE(thresholdWrites.empty());
            EXPECT_EQ(editor->krelThresholdValue, c.slider);
        }
    }
}

TEST_F(ScheduleEditorTest, MirrorFollowsTodaysWindowAtQuarterPastEleven)
{
    const struct {
        const char* name;
        std::optional<std::pair<std::string, std::string>> window;
        Composite stored;
        bool forcePeakEnd;
        // With the clock at 11:15: a stored 11:00 window moved to 13:00 was running, so its end is
        // forced and both notices are reset. A shift from 10:00 to 10:30 is still running, so its
        // start stays notified. A window of 09:00 to 11:00 has passed, so both count as notified.
        // A removed day loses its entry, and its running window is forced to end.
        std::optional<bool> startNotified, endNotified; // nullopt: entry removed
    } cases[] = {
        {"moved later", std::pair<std::string, std::string>{"13:00", "15:00"},
         {{"starttime", std::string("11:00")}, {"endtime", std::string("12:00")}}, true, false, false},
        {"shifted while running", std::pair<std::string, std::string>{"10:30", "12:30"},
         {{"starttime", std::string("10:00")}, {"endtime", std::string("12:00")}, {"startnotified", true}}, false, true,
         false},
        {"already over", std::pair<std::string, std::string>{"09:00", "11:00"}, {}, false, true, true},
        {"removed", std::nullopt, {{"starttime", std::string("11:00")}, {"endtime", std::string("12:00")}}, true,
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto local = Platform::ApplicationData::LocalSettings();
        // The cases share one settings store, so keys from the case before are cleared; otherwise
        // a leftover flag could satisfy the checks.
        local.Remove("ForcePeakEnd");
        local.Remove("ForceRemovePeakSchedule");
        local.Remove("Monday");
        if (!c.stored.empty()) {
            local.Insert("Monday", c.stored);
        }
        {
            std::lock_guard lock(mutex);
            schedule = c.window ? Schedule({{"Monday", *c.window}}) : Schedule({});
        }
        LoadedEditor();
        EXPECT_EQ(Flag("ForcePeakEnd"), c.forcePeakEnd);
        // Expected after each of the four loads, including the one that removes the day, so it
        // marks a comparison that ran to its end.
        EXPECT_TRUE(Flag("ForceRemovePeakSchedule"));
        const auto monday = Stored("Monday");
        // Asserted, because the removed case has no expected notices to dereference below.
        ASSERT_EQ(monday.has_value(), c.startNotified.has_value());
        if (monday) {
            EXPECT_EQ(std::get<bool>(monday->at("startnotified")), *c.startNotified);
            EXPECT_EQ(std::get<bool>(monday->at("endnotified")), *c.endNotified);
            // The stored copy keeps the firmware's own text, such as "13:00", and not the
            // shortened form shown in the rows.
            EXPECT_EQ(std::get<std::string>(monday->at("starttime")), c.window->first);
        }
    }
}

TEST_F(ScheduleEditorTest, BadStoredStartEndsTheLoadBeforeLaterDays)
{
    auto local = Platform::ApplicationData::LocalSettings();
    // The stored start has a one-digit hour, unlike the two-digit form the load itself stores. It
    // cannot be used for the comparison, so the load stops at Monday: Friday is not stored and the
    // closing flag is not set, yet the load's task ends without an exception.
    local.Insert("Monday", Composite{{"starttime", std::string("8:00")}, {"endtime", std::string("12:00")}});
    schedule = Schedule({{"Monday", {"08:00", "12:30"}}, {"Friday", {"17:00", "20:00"}}});
    LoadedEditor();
    EXPECT_FALSE(Stored("Friday"));
    EXPECT_FALSE(Flag("ForceRemovePeakSchedule"));
}

TEST_F(ScheduleEditorTest, InvalidDayStopsTheApplyBeforeAnythingIsWritten)
{
    const auto editor = LoadedEditor();
    {
        std::lock_guard lock(mutex);
        // Drops what the load may have written, so the check at the end concerns the apply alone.
        writes.clear();
    }
    auto monday = editor->SelectedPeakList()->GetAt(1);
    // Sets the texts directly instead of going through the time values, so the apply has to find
    // the empty interval itself.
    monday->PeakStartTime("17:00");
    monday->PeakEndTime("17:00");
    editor->ThresholdSliderValue(60);
    editor->ApplyChargeSchedulerAndBatteryThresholdChanges();
    EXPECT_EQ(editor->ErrorPowerSetting(), "Please select a valid Charging Scheduler time interval");
    EXPECT_FALSE(editor->IsApplyCancelEnabled());
    // The threshold of 60 is valid but is not written either: the week is checked before both
    // writes.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ScheduleEditorTest, ApplyWritesTheEditedWeekAndTheNewThreshold)
{
    const auto editor = LoadedEditor();
    // No dispatcher is made in this test, so it waits on a future instead of pumping. The handler
    // is added after the load, which leaves just the apply's two completions to count.
    std::promise<void> refreshed;
    int completions = 0;
    auto token = SetBatteryScheduleViewModel::AddValueSetCompleted([&](const SetBatteryScheduleViewModel&) {
        if (++completions == 2) { // the schedule's refresh and the threshold's read-back
            refreshed.set_value();
        }
    });
    auto friday = editor->SelectedPeakList()->GetAt(5);
    friday->SelectedStartTimeValue(17.0);
    friday->SelectedEndTimeValue(20.3);
    editor->ThresholdSliderValue(62);
    editor->ApplyChargeSchedulerAndBatteryThresholdChanges();
    refreshed.get_future().wait();
    // Keyed by setting name, so a later write to the same setting replaces an earlier one and the
    // final value is checked.
    std::map<std::string, std::string> written;
    for (const auto& [name, value] : Writes()) {
        written[name] = value;
    }
    const std::string& week = written["PowerControl.PeakShift"];
    const auto fridayAt = week.find("<Friday>");
    ASSERT_NE(fridayAt, std::string::npos) << week;
    // Cuts out Friday's part before searching, so the same times under another day could not pass
    // the test.
    const std::string fridayPart = week.substr(fridayAt, week.find("</Friday>") - fridayAt);
    EXPECT_NE(fridayPart.find("<Start>17:0</Start>"), std::string::npos) << week;
    EXPECT_NE(fridayPart.find("<Stop>20:30</Stop>"), std::string::npos) << week;
    // The slider turned 62 into 60 before the apply, and the rounded value is the one written.
    EXPECT_EQ(written["PowerControl.BatterySwitchThreshold"], "60");
}

TEST_F(ScheduleEditorTest, DestroyedEditorIsNotReachedByRows)
{
    auto live = std::make_shared<SetBatteryScheduleViewModel>();
    {
        // Built and destroyed while another editor lives. Row events are class-wide, so a
        // subscription left behind by this one would be called by the edits below.
        auto gone = std::make_shared<SetBatteryScheduleViewModel>();
    }
    // Set by hand because no load runs here to decide the mode; the valid window then has to
    // enable apply on the live editor.
    live->IsManagedMode(false);
    auto row = live->SelectedPeakList()->GetAt(2);
    row->SelectedStartTimeValue(8.0);
    row->SelectedEndTimeValue(9.0);
    EXPECT_TRUE(live->IsApplyCancelEnabled());
}

TEST_F(ScheduleEditorTest, IntervalTestNamesWhatIsWrong)
{
    // The validator is a shared instance that keeps its last error, so each message is read right
    // after its own call. The final valid interval must clear the error left by the one before.
    auto& validator = Helpers::PowerControl::PowerSettingsValidator::Instance();
    EXPECT_FALSE(validator.ValidateTimeInterval(std::string("17:00"), std::string("17:00")));
    EXPECT_EQ(validator.PowerSettingsError(), "Please select a valid Charging Scheduler time interval");
    EXPECT_FALSE(validator.ValidateTimeInterval(std::nullopt, std::string("17:00")));
    EXPECT_EQ(validator.PowerSettingsError(), "Please select a atleast one time interval");
    EXPECT_TRUE(validator.ValidateTimeInterval(std::string("17:0"), std::string("20:30")));
    EXPECT_FALSE(validator.PowerSettingsError());
}

TEST_F(ScheduleEditorTest, SetPeakShiftInputTakesOnlyHalfHours)
{
    SetBatteryScheduleViewModel editor;
    // The index is the weekday counted from Sunday: 2030-01-09 is a Wednesday, index 3. A start at
    // 8:15 is refused because minutes must be 0 or 30.
    EXPECT_TRUE(editor.SetPeakShiftInput(3, {2030, 1, 9, 8, 30}, {2030, 1, 9, 10, 0}));
    EXPECT_EQ(editor.SelectedPeakList()->GetAt(3)->PeakStartTime(), "8:30");
    EXPECT_EQ(editor.SelectedPeakList()->GetAt(3)->PeakEndTime(), "10:0");
    EXPECT_FALSE(editor.SetPeakShiftInput(3, {2030, 1, 9, 8, 15}, {2030, 1, 9, 10, 0}));
}

// The mirror belongs to the app-service road: loading in process leaves every
// key as it was.
class InProcessScheduleTest : public FirmwareLibraryTest {};

TEST_F(InProcessScheduleTest, LoadingInProcessWritesAndRemovesNoKey)
{
    // Monday 2030-01-07, 11:15 local time, inside the window written below.
    TestClock().SetUtcNow(Platform::LocalDateTime{2030, 1, 7, 11, 15}.ToTimePoint());
    OpenInProcessRoad();
    auto accessor = std::make_shared<KRELAccess::PowerAccesser>();
    auto& monday = accessor->SetPeakValue.Input.emplace().Data.emplace().Monday.emplace();
    // Puts a Monday window into the firmware first. On the other road, loading it at 11:15 would
    // create a Monday entry, so the missing key below is meaningful.
    monday.Timespan = Helpers::PowerControl::Timespan{"11:00", "12:00"};
    accessor->SetPowerValue().get();

    auto local = Platform::ApplicationData::LocalSettings();
    // The firmware was given no Tuesday window. In the mirror test such a day loses its stored
    // entry; here the entry must stay with its old times.
    const Composite stored{{"starttime", std::string("08:00")}, {"endtime", std::string("09:00")}};
    local.Insert("Tuesday", stored);
    auto editor = std::make_shared<SetBatteryScheduleViewModel>();
    editor->GetCurrentPeakShiftAndThresholdValues().get();

    // Together with the row check below, this shows that the load did run in process and did read
    // the firmware. Otherwise the untouched keys would prove nothing.
    ASSERT_TRUE(CommonViewModel::IsBraxisAccess);
    const auto& rows = *editor->SelectedPeakList(); // the firmware's week was loaded
    ASSERT_EQ(rows.Size(), 7u);
    EXPECT_EQ(rows.GetAt(1)->PeakEndTime(), "12:0");
    EXPECT_FALSE(local.Lookup("Monday").has_value());
    EXPECT_FALSE(local.Lookup("ForcePeakEnd").has_value());
    EXPECT_FALSE(local.Lookup("ForceRemovePeakSchedule").has_value());
    const auto tuesday = local.Lookup("Tuesday");
    ASSERT_TRUE(tuesday.has_value() && std::holds_alternative<Composite>(*tuesday));
    EXPECT_EQ(std::get<std::string>(std::get<Composite>(*tuesday).at("starttime")), "08:00");
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
