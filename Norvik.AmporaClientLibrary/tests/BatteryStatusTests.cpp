/*
 * Checks the battery status view model: the remaining percentage, the battery details, the health
 * category and the current charge mode. Battery reports are set by the test, and the view models
 * hear of a change through work queued on the window's dispatcher, which runs only when the test
 * thread pumps it. Details come either from the accessor's in-process readings or, with that road
 * closed, from a scripted reply of the desktop component. Tests that wait for queued work must
 * therefore pump before they compare or block.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryStatusViewModel.h"
#include "Norvik.AmporaClientLibrary/tests/BatteryChargeTestSupport.h"

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Platform::Power::BatteryReport;
using ViewModel::BatteryStatusViewModel;

// Either capacity may be absent, as in a report without a battery.
BatteryReport Report(std::optional<std::int32_t> full, std::optional<std::int32_t> remaining)
{
    BatteryReport report;
    report.FullChargeCapacityInMilliwattHours = full;
    report.RemainingCapacityInMilliwattHours = remaining;
    report.Status = Platform::Power::BatteryStatus::Discharging;
    return report;
}

class BatteryStatusTest : public BatteryChargeTest {
protected:
    // Runs what is queued at the moment on the calling thread, which here is the UI thread.
    static void PumpUiThread() { (void)Platform::Xaml::Window::Dispatcher()->RunPending(); }
};

TEST_F(BatteryStatusTest, ThePercentageRoundsHalvesToEvenAndStaysWithinTheScale)
{
    struct Case {
        std::optional<std::int32_t> full, remaining;
        std::int32_t percent;
    };
    // 250 of 10000 is 2.5 and goes to 2, 750 is 7.5 and goes to 8, and 51000 of 50000 is held at
    // 100. The order of the cases counts, since one view model runs through them all: the 10 of
    // the fourth case is the value the last three must leave in place.
    const Case cases[] = {
        {10000, 250, 2}, {10000, 750, 8}, {50000, 51000, 100}, {50000, 5000, 10},
        {0, 500, 10},                    // a full capacity of 0 leaves the last value
        {std::nullopt, 500, 10},          // no battery: unchanged
        {50000, std::nullopt, 10},
    };
    BatteryStatusViewModel model;
    for (const Case& c : cases) {
        model.UpdateBatteryStatusUI(Report(c.full, c.remaining));
        EXPECT_EQ(model.RemainingBatteryPercentage(), c.percent);
    }
    // Unlike the calls above, GetRemainingBatteryPercentage reads the system's report itself:
    // 10000 of 40000 is 25. The roaming setting must hold it as a 32-bit integer, not as text.
    Platform::Power::SetAggregateBatteryReportForTest(Report(40000, 10000));
    EXPECT_EQ(model.GetRemainingBatteryPercentage(), 25);
    const auto stored = Platform::ApplicationData::RoamingSettings().Lookup("BatteryPercent");
    ASSERT_TRUE(stored && std::holds_alternative<std::int32_t>(*stored));
    EXPECT_EQ(std::get<std::int32_t>(*stored), 25);
}

TEST_F(BatteryStatusTest, AReportChangeReachesLiveViewModelsAndNeverADestroyedOne)
{
    // Set before any view model exists, so that each starts from a known 10 percent.
    Platform::Power::SetAggregateBatteryReportForTest(Report(10000, 1000));
    BatteryStatusViewModel live;
    int heard = 0;
    const auto token = BatteryStatusViewModel::AddBatteryPercentageChanged([&](const BatteryStatusViewModel&) { ++heard; });
    {
        BatteryStatusViewModel gone;
        EXPECT_EQ(gone.RemainingBatteryPercentage(), 10);
    }
    // The inner view model is gone by now. One notification, not two, shows that the change
    // reached the living view model alone.
    Platform::Power::SetAggregateBatteryReportForTest(Report(10000, 2000));
    PumpUiThread();
    EXPECT_EQ(live.RemainingBatteryPercentage(), 20);
    EXPECT_EQ(heard, 1);

    // Work dispatched for a view model that goes before the UI thread runs it.
    auto dying = std::make_unique<BatteryStatusViewModel>();
    Platform::Power::SetAggregateBatteryReportForTest(Report(10000, 3000));
    // The destruction has to fall between the report change, which queues the work, and the pump,
    // which runs it. Pumping first would run the work on a living view model and leave this case
    // untested.
    dying.reset();
    PumpUiThread();
    EXPECT_EQ(live.RemainingBatteryPercentage(), 30);
}

TEST_F(BatteryStatusTest, InProcessDetailsComeFromTheBatteryReadings)
{
    BatteryStatusViewModel model;
    // On this road the readings are numbers and not texts. 4000 * 11550 over a million is 46.2 and
    // shows 46; 3500 of 4000 is 87.5 and shows 87, cut here, where the fill from texts rounds the
    // same share to 88. The cycle count is shown together with the design count.
    auto& properties = model.powerAccesser->BatteryProperties;
    properties.DesignCapacity = 4000;
    properties.FullChargeCapacity = 3500;
    properties.DesignVoltage = 11550;
    properties.Temperature = 31;
    properties.CycleCount = 12;
    properties.SerialNumber = "SN-1";
    model.powerAccesser->BatteryVariables.DesignCycleCount = 1000;
    const auto details = model.BraxisDataFill();
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->DesignCapacity, "46 WHr");
    EXPECT_EQ(details->FullChargeCapacity, "87%");
    EXPECT_EQ(details->Temperature, "87.8°F (31.0°C)");
    EXPECT_EQ(details->SerialNumber, "SN-1");
    EXPECT_EQ(details->CycleCount, "12/1000");

    properties.Temperature = 30;
    EXPECT_EQ(model.BraxisDataFill()->Temperature, "86°F (30.0°C)");
    // 50 * 11550 over a million is about 0.58, which is cut to 0, and a capacity of 0 gives no
    // record.
    properties.DesignCapacity = 50; // under one watt-hour
    EXPECT_FALSE(model.BraxisDataFill().has_value());
}

TEST_F(BatteryStatusTest, TheTestResultGivesTheHealthCategory)
{
    // Several results share a category, such as 0 and 4 or 70 and 73. Category 5 is given for 5,
    // for the starting value -1 and for 255.
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {5, 5}, {33, 1}, {50, 3}, {70, 2}, {73, 2}, {96, 6},
                                         {114, 4}, {-1, 5}, {255, 5}};
    BatteryStatusViewModel model;
    EXPECT_EQ(model.GetBatteryHealthStatusDetails(), 5); // -1 after construction
    for (const auto& [result, category] : cases) {
        model.healthStatus = result;
        EXPECT_EQ(model.GetBatteryHealthStatusDetails(), category) << result;
    }
}

TEST_F(BatteryStatusTest, TheModeComesFromThePeakShiftWeekThenTheHealthManagerValue)
{
    // The peak shift week is written without a window first, because a window would decide the
    // mode before the health manager's value is looked at.
    UseOptionSet(2, "Let Norvik Manage My Battery Health");
    WritePeakShift(false);
    BatteryStatusViewModel model;
    EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 2);
    const std::pair<const char*, int> cases[] = {{"Maximize Battery Health Management", 0},
                                                 {"Minimize Battery Health Management", 1},
                                                 {"let norvik manage my battery health", 5},
                                                 {"", 5}};
    // The value passed in decides, not the one in the firmware, which stays the same throughout
    // the loop. Letter case counts: the wording that gave 2 above gives 5 in lower case, as does
    // an empty value.
    for (const auto& [value, code] : cases) {
        EXPECT_EQ(model.UpdateCurrentBatteryMode(value).get(), code) << value;
    }
    // One window on Wednesday is enough: the mode becomes 4 although the value passed in is a
    // maximizing one.
    WritePeakShift(true);
    EXPECT_EQ(model.UpdateCurrentBatteryMode("Maximize Battery Health").get(), 4);
}

TEST_F(BatteryStatusTest, OverTheAppServiceTheDetailsAreFilledOnTheUiThread)
{
    // Closed before the view model is created, so that it knows only the app service road.
    CloseInProcessRoad();
    ScriptedDesktopComponent component([](const Platform::ValueSet&) {
        Platform::ValueSet reply;
        reply.Insert("response",
                     std::string(R"(<GetBatteryInfoOutput xmlns="schemas-norvik-com.krel"><Output><Data>)"
                                 R"(<DesignCapacity>4000</DesignCapacity><LastFullChargeCapacity>3500</LastFullChargeCapacity>)"
                                 R"(<Temperature>31</Temperature><DesignVoltage>11550</DesignVoltage>)"
                                 R"(<SerialNumber>SN-2</SerialNumber></Data></Output></GetBatteryInfoOutput>)"));
        reply.Insert("qev", std::string("False"));
        return reply;
    });
    BatteryStatusViewModel model;
    auto details = model.GetBatteryInfo();
    // A plain get() here would wait forever: the fill is queued for this very thread, so the loop
    // keeps running the queue until the result is there.
    while (!details.is_ready()) {
        PumpUiThread(); // the test thread is the UI thread the fill waits for
    }
    const auto filled = details.get();
    ASSERT_TRUE(filled.has_value());
    EXPECT_EQ(filled->DesignCapacity, "46 WHr");
    EXPECT_EQ(filled->SerialNumber, "SN-2");
    EXPECT_EQ(model.GetBatteryHealthStatusDetails(), 5); // no battery test on this road
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
