/*
 * Applies a full week and a threshold through the schedule editor in process, then checks which
 * analytics events the simulated service collected. A shared helper loads, edits, applies and
 * pumps the UI queue until both refreshes are back; the tests set consent before it and read the
 * inbox after it. Consent decides the outcome: with marketing accepted one message carries three
 * events, and with nothing accepted none is collected. The inbox and the firmware keep their state
 * between applies within a test, so the order of the applies matters.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/async/Dispatcher.h"

#include <gtest/gtest.h>

#include <thread>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using ViewModel::SetBatteryScheduleViewModel;
using Json = nlohmann::json;

// The schedule page in process against the firmware, its analytics events
// going to the simulated "Selvo".
class ScheduleAnalyticsTest : public FirmwareLibraryTest {
protected:
    void SetUp() override
    {
        FirmwareLibraryTest::SetUp();
        // The managed client reads only the compact timestamp form.
        auto record = service.Analytics().Consent().Record();
        // Edits a copy of the current record and puts the whole record back, so the other consent
        // fields stay as the base set-up left them.
        record["timestamp"] = "20240302T140500Z";
        service.Analytics().Consent().Replace(record);
    }

    // Loads an editor, sets every day to 17:00-20:00 and the slider, applies
    // on this test's UI thread, and pumps it until the schedule's refresh and
    // the threshold's read-back have both come back.
    void ApplyWholeWeek(std::int32_t slider)
    {
        // Created before the editor, so this thread already has its dispatcher when the load and
        // the apply start. Its queue runs only when pumped.
        auto ui = Platform::Dispatcher::CreateManual();
        auto editor = std::make_shared<SetBatteryScheduleViewModel>();
        // A failed assertion returns from this helper, not from the calling test, and it needs a
        // void return type. Without in-process access the editor would take the other road and the
        // firmware would not be exercised.
        ASSERT_TRUE(CommonViewModel::IsBraxisAccess);
        editor->GetCurrentPeakShiftAndThresholdValues().get();
        ASSERT_EQ(editor->SelectedPeakList()->Size(), 7u);
        for (const auto& row : *editor->SelectedPeakList()) {
            row->SelectedStartTimeValue(17.0);
            row->SelectedEndTimeValue(20.0);
        }
        editor->ThresholdSliderValue(slider);
        // Subscribed after the load has finished, so the load's own completions are not counted
        // and the loop below waits for the apply's two.
        int completions = 0;
        bool offThread = false;
        auto token = SetBatteryScheduleViewModel::AddValueSetCompleted([&](const SetBatteryScheduleViewModel&) {
            offThread = offThread || !ui->HasThreadAccess();
            ++completions;
        });
        editor->ApplyChargeSchedulerAndBatteryThresholdChanges();
        // Blocking here would stall the queue that the refreshes need, so the loop alternates
        // between pumping and yielding. It has no timeout: a completion that is never raised hangs
        // the test.
        while (completions < 2) {
            ui->RunPending();
            std::this_thread::yield();
        }
        EXPECT_FALSE(offThread) << "a refresh ran off the caller's thread";
    }

    // Writes the three permissions together and requires the service to report them as stored, so
    // a refused write is not mistaken for a consent effect.
    void Permissions(const char* marketing, const char* support, const char* enhancement)
    {
        ASSERT_EQ(service.Analytics().Consent().SetPermissions(
                      Json{{"marketing", marketing}, {"support", support}, {"product_enhancement", enhancement}}, ""),
                  Simulators::Service::ConsentRecord::Write::Stored);
    }

    // Each collected event's name and first three parameters.
    std::vector<std::vector<std::string>> Collected()
    {
        std::vector<std::vector<std::string>> events;
        for (const auto& message : service.Analytics().Inbox().Collects()) {
            for (const auto& event : message["events"]) {
                for (const auto& entry : event["data"]) {
                    const auto record = entry.find("10.42"); // the record type's id
                    if (record == entry.end()) {
                        // An entry without the expected record is kept as its raw JSON text, so it
                        // shows up as a mismatch in the comparison instead of disappearing.
                        events.push_back({entry.dump()});
                        continue;
                    }
                    const auto& data = *record;
                    std::vector<std::string> fields;
                    for (const char* id : {"4", "5", "6", "7"}) {
                        // Missing or non-string fields become empty strings, which gives each row
                        // four columns. That is why the state event below ends in two empty
                        // values.
                        fields.push_back(data.contains(id) && data[id].is_string() ? data[id].get<std::string>() : "");
                    }
                    events.push_back(fields);
                }
            }
        }
        return events;
    }
};

TEST_F(ScheduleAnalyticsTest, AcceptedMarketingSendsTheWeekTheStateAndTheThresholdInOneMessage)
{
    ApplyWholeWeek(40); // no consent yet: the firmware now holds the week
    ASSERT_TRUE(service.Analytics().Inbox().Collects().empty());
    Permissions("Accepted", "Rejected", "Rejected");
    // Uses a different slider value from the first apply, so the threshold really changes from 40
    // to 60 and its event is due.
    ApplyWholeWeek(60);
    ASSERT_EQ(service.Analytics().Inbox().Collects().size(), 1u);
    // The comparison fixes the order as well as the content. The window of 17:00 to 20:00 appears
    // as "170" and "200", with one event for the whole week because the seven days are equal.
    EXPECT_EQ(Collected(), (std::vector<std::vector<std::string>>{
                               {"PeakWindow", "AllDays", "170", "200"},
                               {"AppState", "Enabled", "", ""},
                               {"ChargingThresh", "15", "60", ""},
                           }));
}

TEST_F(ScheduleAnalyticsTest, WithoutAnAcceptedPermissionNothingIsCollectedOrSent)
{
    struct Case {
        const char* name;
        // A callable rather than a value, because the consent has to be changed inside the loop,
        // just before that case's apply.
        std::function<void()> consent;
        std::int32_t slider;
    };
    const Case cases[] = {
        {"all rejected", [this] { Permissions("Rejected", "Rejected", "Rejected"); }, 50},
        {"no permissions",
         [this] {
             auto record = service.Analytics().Consent().Record();
             // Empties the permission object but keeps the rest of the record, including the
             // timestamp from set-up, so the missing permissions are what is tested.
             record["processing_permissions"] = Json::object();
             service.Analytics().Consent().Replace(record);
         },
         70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.consent();
        const auto classesBefore = service.Analytics().Inbox().DataClasses().size();
        ApplyWholeWeek(c.slider);
        // The growing list shows that the analytics path did reach the service during this apply.
        // Without it, an empty collect list could also mean that nothing ran.
        EXPECT_GT(service.Analytics().Inbox().DataClasses().size(), classesBefore);
        EXPECT_TRUE(service.Analytics().Inbox().Collects().empty());
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
