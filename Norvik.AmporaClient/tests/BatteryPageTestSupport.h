// Fixture of the battery pages' tests: the package's markup and a chosen
// string table, the simulated service on the in-process road, a plain
// application with the package's App.xaml resources in the theme a test asks
// for, the readings let start, and the UI thread pumped until a condition holds.
#pragma once

#include "Norvik.AmporaClient/tests/PumpUiUntil.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Window.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Norvik::AmporaClient::Testing {

class BatteryPageTest : public PageFixture<FirmwareShellTest> {
protected:
    void SetUp() override
    {
        PageFixture<FirmwareShellTest>::SetUp();
        StartApplication(Platform::Xaml::ApplicationTheme::Light);
        ViewModel::CommonViewModel::manualResetEvent().Set();
        // No charging engine runs here: its probes give up after their time-outs at once.
        TestClock().SetAutoAdvance(std::getenv("NO_AUTO") == nullptr);
    }

    void StartApplication(Platform::Xaml::ApplicationTheme theme)
    {
        Platform::Xaml::Application::Start([theme] {
            auto app = std::make_shared<Platform::Xaml::Application>();
            app->LoadComponent("ms-appx:///App.xaml");
            app->RequestedTheme(theme);
            return app;
        });
    }

    // The firmware's wording of the health manager, with `current` in force.
    void HealthManagerValues(std::vector<std::string> values, std::string current)
    {
        service.Firmware().AddEnumeration({"Battery Health Manager", std::move(current), values, values[0]});
    }
    std::string HealthValue() { return service.Firmware().SettingValue("Battery Health Manager").value_or("?"); }

    // Runs the UI thread's work until `done` holds or the work stops coming.
    template <class Done>
    static bool PumpUntil(Done done)
    {
        return PumpUiUntil(done);
    }
};

} // namespace Norvik::AmporaClient::Testing
