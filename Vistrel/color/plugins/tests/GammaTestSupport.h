// The gamma plug-in's fixture: a machine of two displays (the first one
// "SDC416C (12345678)" on DISPLAY1, the second on DISPLAY2, optionally a
// mirror of the first on DISPLAY1 too), the machine's displays as plug-in 3,
// a product whose data folder is the real one under the test's root, and a
// record of plug-in 14's data events. Jobs run at once on the caller's thread
// unless a test hands the product a worker.
#pragma once

#include "Vistrel/color/gamma/GdiGammaFiles.h"
#include "Vistrel/color/plugins/GDIPlugin_Zentu.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/testing/DataEventLog.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/display/GammaRamps.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira::GammaTesting {

inline constexpr std::uint32_t First = 0x10001;
inline constexpr std::uint32_t Second = 0x10002;
inline constexpr std::uint32_t Mirror = 0x20001;
inline constexpr const char* DataFolder = "C:\\ProgramData\\Lumira\\Glintel\\2.0\\NKVL";

class GammaTestProduct : public Testing::PluginTestProduct {
public:
    // When set, worker jobs queue on it instead of running at once.
    LumiraThread* worker = nullptr;

    bool GetDataFolder(std::int32_t kind, std::string& path) override
    {
        if (kind == ProgramFolder) {
            return PluginTestProduct::GetDataFolder(kind, path);
        }
        path = DataFolder;
        return Platform::CreateDirectoryChain(*Platform::MapWindowsPath(path));
    }
    bool ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override
    {
        if (worker == nullptr) {
            return PluginTestProduct::ExecuteAsync(job, token, kind);
        }
        worker->Post(kind, job, token);
        return true;
    }
};

using Testing::SeenEvent;
using GammaEventLog = Testing::DataEventLog;

class GammaTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override
    {
        // The worker ends first: its jobs use plug-in 3.
        if (worker_) {
            worker_->Stop(5000);
        }
        product_.RemoveListener(EventType::Data, PluginIds::GdiGamma, &events_);
        product_.DeletePlugins();
    }

    // An adapter subsystem the maker's supported platforms list.
    static constexpr std::uint32_t SupportedAdapter = 0x22D81E2B;
    static constexpr std::uint32_t OtherAdapter = 0x11111E2B;

    void UseMachine(bool mirror = false, std::uint32_t subsystem = OtherAdapter)
    {
        Platform::SimulatedMachine machine;
        for (int n = 1; n <= 2; ++n) {
            auto& adapter = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("gpu" + std::to_string(n), "Graphics", 0x8086, 0x9A49, subsystem));
            auto monitor = n == 1 ? Simulators::MakeMonitor("panel", "SDC", 0x416C, "Panel")
                                  : Simulators::MakeMonitor("m2", "NVK", 0x0A0A, "Monitor");
            monitor.serialNumber = n == 1 ? 12345678 : 2;
            monitor.driverIndex = "000" + std::to_string(n);
            auto output = Simulators::MakeOutput(n, RECT{1920 * (n - 1), 0, 1920 * n, 1080}, monitor);
            output.primary = n == 1;
            if (mirror && n == 1) {
                auto copy = Simulators::MakeMonitor("mirror", "NVK", 0x0C0C, "Mirror");
                copy.serialNumber = 3;
                copy.driverIndex = "0003";
                output.monitors.push_back(copy);
            }
            adapter.outputs.push_back(output);
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new Testing::MachineDisplaysPlugin(owner);
            return displays_;
        }));
        product_.GetPlugin(PluginIds::Displays);
        product_.AddListener(EventType::Data, PluginIds::GdiGamma, &events_);
    }

    // Jobs from here on queue on a worker of the test's own.
    void UseWorker()
    {
        worker_ = std::make_unique<LumiraThread>();
        worker_->Start();
        product_.worker = worker_.get();
    }
    // Returns once a job holds the worker; setting the promise lets it go on.
    std::promise<void> HoldWorker()
    {
        std::promise<void> open;
        auto entered = std::make_shared<std::promise<void>>();
        auto running = entered->get_future();
        auto gate = std::make_shared<ActionJob>(
            [entered, opened = open.get_future().share()](ActionJob&, JobResult&, IWorkToken*) {
                entered->set_value();
                opened.wait();
            });
        worker_->Post(PostKind::Normal, Delegate(gate), nullptr);
        running.wait();
        return open;
    }
    // Returns once every job queued so far has run.
    void Drain()
    {
        std::shared_ptr<IWorkToken> token;
        worker_->Post(PostKind::Normal, Delegate(std::make_shared<EmptyJob>()), &token);
        ASSERT_TRUE(token);
        token->Wait(-1);
    }

    // The plug-in, made and started by the product as the shell does; it loads at once.
    template <class Plugin = GDI_Plugin>
    Plugin& StartGamma()
    {
        product_.Register(PluginIds::GdiGamma, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new Plugin(owner);
        }));
        return *dynamic_cast<Plugin*>(product_.GetPlugin(PluginIds::GdiGamma));
    }

    // Between the cases of one test: no plug-ins, no files, no events.
    void StartOver()
    {
        product_.RemoveListener(EventType::Data, PluginIds::GdiGamma, &events_);
        product_.DeletePlugins();
        std::filesystem::remove_all(*Platform::MapWindowsPath(DataFolder));
        events_.Clear();
    }

    // A second run: the plug-in made again over the same files.
    template <class Plugin = GDI_Plugin>
    Plugin& Restart()
    {
        product_.DeletePlugins();
        UseMachineAgain();
        return StartGamma<Plugin>();
    }

    std::filesystem::path FileOf(const std::string& uid, const char* name) const
    {
        return *Platform::MapWindowsPath(Platform::JoinWindowsPath(DataFolder, uid + name));
    }
    static Platform::GammaRamp Ramp(const char* device) { return *Platform::LastGammaRamp(device); }

    std::int32_t Read(IGdi& gdi, std::uint32_t display, std::int32_t code)
    {
        std::int32_t minimum = -1, maximum = -1, value = -1;
        EXPECT_TRUE(gdi.GetVcp(display, code, minimum, maximum, value)) << "code " << code;
        return value;
    }

    GammaTestProduct product_;
    Testing::MachineDisplaysPlugin* displays_ = nullptr;
    GammaEventLog events_;
    std::unique_ptr<LumiraThread> worker_;

private:
    void UseMachineAgain()
    {
        product_.RemoveListener(EventType::Data, PluginIds::GdiGamma, &events_);
        product_.GetPlugin(PluginIds::Displays);
        product_.AddListener(EventType::Data, PluginIds::GdiGamma, &events_);
    }
};

} // namespace Lumira::GammaTesting
