// The on-screen-display plug-in's tests: a published product (the platform
// tests ask the process's product) with the machine's displays, a DDC plug-in
// answering from a table, a WMI panel, the volume, a ready display-service
// plug-in, the GDI holder (or a gamma-emulation double) and a colour-mode
// double; every data event of
// plug-in 11 is recorded. Jobs run at once on the caller's thread unless a
// test asks for the workers.
#pragma once

#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/color/plugins/GDIPlugin_Zentu.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/testing/DataEventLog.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/OsdDoubles.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira::Testing {

// Subsystem ids (id << 16 | vendor) that put a computer in one of the lists.
inline constexpr std::uint32_t OtherComputer = 0x11111E2B;
inline constexpr std::uint32_t Type3Adapter = 0x27201E2B;
inline constexpr std::uint32_t CalibratedAdapter = 0x22D81E2B;
inline constexpr std::uint32_t PeltoAdapter = 0x27301E2B;
inline constexpr std::uint32_t ProductIdAdapter = 0x25001E2B;

// Display ids of the first two displays: one adapter source each.
inline constexpr std::uint32_t First = 0x10001;
inline constexpr std::uint32_t Second = 0x10002;

struct FixtureMonitor {
    std::uint32_t subsystem = OtherComputer;
    std::string pnpId = "NVK";
    std::uint16_t productCode = 0x0A0A;
    bool hdr = false;
    std::string defaultProfile{};
};

// One adapter per monitor, the first one primary.
inline Platform::SimulatedMachine MachineOf(const std::vector<FixtureMonitor>& monitors)
{
    Platform::SimulatedMachine machine;
    int number = 1;
    for (const auto& m : monitors) {
        auto& adapter = Simulators::AddAdapter(
            machine, Simulators::MakeAdapter("gpu" + std::to_string(number), "Graphics", 0x8086, 0x9A49, m.subsystem));
        auto monitor = Simulators::MakeMonitor("m" + std::to_string(number), m.pnpId, m.productCode,
                                               "Monitor " + std::to_string(number));
        monitor.hdr = m.hdr;
        monitor.defaultProfile = m.defaultProfile;
        monitor.serialNumber = static_cast<std::uint32_t>(number);
        monitor.driverIndex = "000" + std::to_string(number);
        adapter.outputs.push_back(Simulators::MakeOutput(
            number, RECT{1920 * (number - 1), 0, 1920 * number, 1080}, monitor));
        adapter.outputs.back().primary = number == 1;
        ++number;
    }
    return machine;
}

using SeenVcp = Testing::SeenEvent;
using OsdEventLog = Testing::DataEventLog;

class OsdTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override
    {
        if (product_ != nullptr) {
            product_->RemoveListener(EventType::Data, PluginIds::Osd, &events_);
        }
        app_.reset();
    }

    // Lays out the machine and publishes the product with the doubles; the
    // DDC double exists afterwards so the test can give it its codes.
    void Build(const std::vector<FixtureMonitor>& monitors, bool ddcReady = true)
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(MachineOf(monitors)));
        app_ = std::make_unique<App>([this](App&) {
            auto product = std::make_unique<PluginTestProduct>();
            product_ = product.get();
            return product;
        });
        app_->Init();
        ASSERT_NE(product_, nullptr);
        product_->Register(PluginIds::Displays, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new MachineDisplaysPlugin(owner);
            return displays_;
        }));
        product_->Register(PluginIds::Ddc, MakePluginFactory([this, ddcReady](IProduct* owner) -> IPlugin* {
            ddc_ = new MonitorTableDdc(owner, ddcReady);
            return ddc_;
        }));
        product_->Register(PluginIds::WmiBrightness, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            wmi_ = new WmiPanelDouble(owner);
            return wmi_;
        }));
        product_->Register(PluginIds::Volume, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            volume_ = new VolumeDouble(owner);
            return volume_;
        }));
        product_->Register(PluginIds::DisplayService, MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new ReadyPlugin(owner, PluginIds::DisplayService);
        }));
        product_->Register(PluginIds::GdiGamma, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            if (!emulateGamma_) {
                return new GDIPlugin_Zentu(owner);
            }
            gamma_ = new GammaEmulationDouble(owner);
            return gamma_;
        }));
        product_->Register(PluginIds::ColorModes, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            colour_ = new ColorModeDouble(owner);
            return colour_;
        }));
        product_->Register(PluginIds::Osd,
                           MakePluginFactory([](IProduct* owner) -> IPlugin* { return new OSDPlugin(owner); }));
        product_->AddListener(EventType::Data, PluginIds::Osd, &events_);
        for (PluginID id : {PluginIds::Displays, PluginIds::Ddc, PluginIds::WmiBrightness, PluginIds::Volume}) {
            product_->GetPlugin(id);
        }
    }

    // Creates and starts the plug-in; it becomes ready once its dependencies are.
    OSDPlugin& StartOsd()
    {
        osd_ = dynamic_cast<OSDPlugin*>(product_->GetPlugin(PluginIds::Osd));
        return *osd_;
    }

    std::string Stored(std::uint32_t display, const std::string& name)
    {
        DisplayInfo record;
        displays_->GetDisplayInfo(display, record);
        const auto found = product_->strings.find({DisplayUidOf(record), name});
        return found == product_->strings.end() ? std::string("(none)") : found->second;
    }

    std::unique_ptr<App> app_;
    PluginTestProduct* product_ = nullptr;
    MachineDisplaysPlugin* displays_ = nullptr;
    MonitorTableDdc* ddc_ = nullptr;
    WmiPanelDouble* wmi_ = nullptr;
    VolumeDouble* volume_ = nullptr;
    ColorModeDouble* colour_ = nullptr;
    OSDPlugin* osd_ = nullptr;
    OsdEventLog events_;
    // Set before Build: plug-in 14 emulates codes (gamma_) instead of the GDI holder.
    bool emulateGamma_ = false;
    GammaEmulationDouble* gamma_ = nullptr;
};

} // namespace Lumira::Testing
