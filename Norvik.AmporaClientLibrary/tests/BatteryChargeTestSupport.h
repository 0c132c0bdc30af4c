// Fixture of the charge-mode view model's tests: the simulated service and
// firmware on the in-process road, the window's dispatcher on the test
// thread, the engine on its pipe when a test starts it, and readers of the
// firmware's weeks, the registrations and the notifications record.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeViewModel.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Platform/xaml/Window.h"
#include "Simulators/ics_engine/IcsEngine.h"

#include <map>
#include <string>
#include <vector>

namespace Norvik::AmporaClientLibrary::Testing {

using ViewModel::BatteryChargeViewModel;
namespace Ics = Helpers::PowerControlICS;
namespace Peak = Helpers::PowerControl;

// Tests set the stage with the writing helpers and check it with the reading ones. The week
// helpers go through AppServiceAccess and so depend on the service answering, while UseOptionSet
// and HealthValue reach the simulated firmware directly and work without it.
class BatteryChargeTest : public FirmwareLibraryTest {
protected:
    void SetUp() override
    {
        FirmwareLibraryTest::SetUp();
        dispatcher_ = Platform::Xaml::Window::Dispatcher();
        OpenInProcessRoad();
    }

    void TearDown() override
    {
        // The engine stops while the base fixture is still standing, the reverse of the order in
        // which they came up. This also runs after tests that did not start the engine.
        engine.Stop();
        FirmwareLibraryTest::TearDown();
    }

    // The firmware's wording of the health manager, with `current` in force.
    void UseOptionSet(int set, const std::string& current = "")
    {
        using C = PowerConstants;
        // The order matters below: the second value is the one in force by default, and the first
        // is handed over separately as the last field. Set 3 has four values, the others three or
        // two.
        std::vector<std::string> values;
        switch (set) {
        case 1: values = {std::string(C::maxHealthData), std::string(C::letNorvikData), std::string(C::minHealthDatacq1)}; break;
        case 2: values = {std::string(C::maxHealthDatacq2), std::string(C::letNorvikDatacq2), std::string(C::minHealthDatacq2)}; break;
        case 3:
            values = {std::string(C::maxHealthDatacq3), std::string(C::letNorvikDatacq3),
                      "Minimize My Battery Health Management", std::string(C::minHealthDatacq3)};
            break;
        default: values = {"Balanced", "Adaptive"}; break;
        }
        // An empty `current` means "take the default", so this helper cannot put an empty value in
        // force. UseOptionSet(3), for example, leaves the second of the four values current.
        const std::string now = current.empty() ? values[1] : current;
        service.Firmware().AddEnumeration({"Battery Health Manager", now, values, values[0]});
    }

    // The in-process road closes: every command of the service fails.
    void CloseInProcessRoad()
    {
        // The failing status has to be in place before the availability check, which is called for
        // its effect on the shared IsBraxisAccess flag and not for its result. The assertion then
        // proves that the flag followed. As with other fatal assertions in helpers, a failure
        // leaves this function but not the calling test.
        service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", std::nullopt, 5);
        AppServiceAccess::Instance().IsBraxisAvailable();
        ASSERT_FALSE(CommonViewModel::IsBraxisAccess);
    }

    // A setting the firmware does not hold reads as "?", so a comparison in a test fails with a
    // visible value instead of an exception.
    std::string HealthValue() { return service.Firmware().SettingValue("Battery Health Manager").value_or("?"); }

    // The value is wrapped in std::string so that it is stored as text and not as whatever a bare
    // pointer would convert to.
    static void SetLocal(const char* key, const char* value)
    {
        Platform::ApplicationData::LocalSettings().Insert(key, std::string(value));
    }

    static std::string Setting(const char* key) { return BatteryChargeViewModel::GetChargeSettings(key); }

    static void WritePeakShift(bool withWindow)
    {
        // Days without a window are still written, each with an empty Timespan, so the request
        // replaces the whole week and not just one day. With a window, Wednesday alone gets 17:00
        // to 20:00, which is enough for PeakShiftHoldsTime to answer true.
        Peak::SetPeakShiftTimesInput request;
        auto& week = request.Input.emplace().Data.emplace();
        Helpers::Records::ForEachDay(week, [](std::string_view, auto& day) { day.emplace().Timespan.emplace(); });
        if (withWindow) {
            week.Wednesday->Timespan = Peak::Timespan{"17:00", "20:00"};
        }
        Write(PowerConstants::Peakshiftcommand, request);
    }

    // Every day of the charging (or hibernate) week with one window, or none.
    static void WriteWeek(bool withWindows, bool hibernate = false)
    {
        // Both kinds of week are built in the charging request first. The hibernate request has an
        // Input of the same type, so it takes a copy and differs only in its own document and
        // command name.
        Ics::SetIntelligentSchedulerTimesInput request;
        auto& week = request.Input.emplace().Data.emplace();
        Helpers::Records::ForEachDay(week, [withWindows](std::string_view, auto& day) {
            // `times` refers into the request itself, so the assignment below fills the day in
            // place. Without windows the Timespan stays present but empty, which is what
            // WeekHoldsTime relies on when it reads the week back.
            auto& times = day.emplace().Timespan.emplace();
            if (withWindows) {
                times = Ics::Timespan{"01:00", "02:00", "03:00", "04:00"};
            }
        });
        if (hibernate) {
            Ics::SetIntelligentHibernateTimesInput other;
            other.Input = request.Input;
            Write(PowerConstants::KOVAIHSCommand, other);
        } else {
            Write(PowerConstants::IntelligentSchedulerCommand, request);
        }
    }

    // Whether any day of the firmware's week holds a time.
    static bool WeekHoldsTime(bool hibernate = false)
    {
        const auto name = hibernate ? PowerConstants::KOVAIHSCommand : PowerConstants::IntelligentSchedulerCommand;
        const std::string reply = AppServiceAccess::Instance().ServiceGetKrel(std::string(name)).get();
        // One record type serves both commands: the hibernate reply has its element renamed to the
        // charging one before it is read.
        const auto record = Helpers::XmlHelper::DeserializeFromXmlString<Ics::GetIntelligentChargeSchedulerOutput>(
            Renamed(reply, hibernate));
        bool any = false;
        // Each day and its Timespan are expected to be present, as WriteWeek leaves them. The peak
        // shift reader below instead counts an absent day or Timespan as holding no time.
        Helpers::Records::ForEachDay(*record->Output->Data, [&any](std::string_view, const auto& day) {
            any = any || day->Timespan->HoldsAnyTime();
        });
        return any;
    }

    static bool PeakShiftHoldsTime()
    {
        const std::string reply =
            AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Peakshiftcommand)).get();
        const auto record = Helpers::XmlHelper::DeserializeFromXmlString<Peak::GetPeakShiftTimesOutput>(reply);
        bool any = false;
        Helpers::Records::ForEachDay(*record->Output->Data, [&any](std::string_view, const auto& day) {
            any = any || (day && day->Timespan && day->Timespan->HoldsAnyTime());
        });
        return any;
    }

    static bool HasTask(std::string_view name) { return CommonViewModel::FindTask(name).has_value(); }
    // True only when all four tasks are registered. This is not the opposite of HasAnyIcsTask:
    // with one task of four registered, this gives false and the other true, so a test that wants
    // none left must ask for !HasAnyIcsTask().
    static bool HasIcsTasks()
    {
        return HasTask(PowerConstants::DataCollectionMonitoringTaskName) &&
               HasTask(PowerConstants::ChargeTimeMonitoringTaskName) && HasTask(PowerConstants::ICSTimeZoneTaskName) &&
               HasTask(PowerConstants::ICSPowerStateChanged);
    }
    static bool HasAnyIcsTask()
    {
        return HasTask(PowerConstants::DataCollectionMonitoringTaskName) ||
               HasTask(PowerConstants::ChargeTimeMonitoringTaskName) || HasTask(PowerConstants::ICSTimeZoneTaskName) ||
               HasTask(PowerConstants::ICSPowerStateChanged);
    }
    static bool HasPeakShiftTask() { return HasTask(PowerConstants::BatteryTriggeredTaskName); }

    void StartEngine() { ASSERT_TRUE(engine.Start()); }
    // Gives the received side of the exchanges in the order the engine lists them; the answers are
    // left out.
    std::vector<std::string> EngineCommands() const
    {
        std::vector<std::string> commands;
        for (const auto& exchange : engine.Exchanges()) {
            commands.push_back(exchange.received);
        }
        return commands;
    }

    Simulators::IcsEngine::IcsEngine engine;

private:
    // Works on its own copy of the reply. The name occurs in the opening and the closing tag, so
    // the search repeats until none is left; it ends because the replacement does not contain the
    // name sought. 34 is the length of the hibernate name, and the new name is one character
    // longer.
    static std::string Renamed(std::string reply, bool hibernate)
    {
        if (hibernate) {
            for (std::size_t at = reply.find("GetIntelligentHibernateTimesOutput"); at != std::string::npos;
                 at = reply.find("GetIntelligentHibernateTimesOutput")) {
                reply.replace(at, 34, "GetIntelligentChargeSchedulerOutput");
            }
        }
        return reply;
    }

    // Serializes any of the request records and waits for the reply. An empty reply counts as a
    // failed write, and the message names the command.
    template <class Request>
    static void Write(std::string_view name, const Request& request)
    {
        const std::string document = Helpers::XmlHelper::SerializeToXmlString(request, Helpers::TextEncoding::Utf8, true);
        ASSERT_FALSE(AppServiceAccess::Instance().ServiceSetKrel(std::string(name), document).get().empty()) << name;
    }

    // Held for the life of the fixture, so the window's dispatcher taken in SetUp outlasts the
    // test body.
    std::shared_ptr<Platform::Dispatcher> dispatcher_;
};

} // namespace Norvik::AmporaClientLibrary::Testing
