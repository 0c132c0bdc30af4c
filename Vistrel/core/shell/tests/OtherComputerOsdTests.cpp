// The whole road of the display service's control-code commands on a computer
// outside the product line: the simulated service's send command, Vistrel's
// pipe server, the on-screen-display plug-in, the DDC plug-in and the
// monitor of the simulated machine, with the product's real plug-ins.
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/plugins/service/VistrelPipeRecord.h"

#include "Simulators/display_service/SendCommand.h"
#include "Simulators/machine/RegistrySeeds.h"

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/RegistryKey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Lumira {
namespace {

using Simulators::DisplayService::SendCommandServer;
using Simulators::DisplayService::SendRequest;

constexpr std::uint32_t UnlistedSubsystem = 0x11111E2B;

// Tells when the pipe server, the last plug-in the road needs, is ready.
class ReadyWatch : public IPluginEvent {
public:
    void OnPluginState(std::uint32_t, std::int32_t state) override
    {
        std::lock_guard lock(mutex_);
        ready_ = ready_ || state == IPlugin::Ready;
        changed_.notify_all();
    }
    bool Wait(IPlugin* plugin)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return ready_ || plugin->GetState() == IPlugin::Ready; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
};

class OtherComputerOsdTest : public Testing::ShellTest {
protected:
    OtherComputerOsdTest()
    {
        // The machine of `make run`, on a computer outside the product line.
        auto machine = Platform::SimulatedMachine::Default();
        for (auto& adapter : machine.adapters) {
            adapter.subSysId = UnlistedSubsystem;
        }
        // A monitor without display modes of its own, whose mode is a contrast and preset kept per display.
        constexpr std::string_view listedModes = " DC(00 02 03 04 05)";
        if (Platform::MachineMonitor* q27q = machine.FindMonitor("external")) {
            std::erase_if(q27q->ddc.controls, [](const Platform::MachineVcpControl& c) { return c.code == 0xDC; });
            const std::size_t listed = q27q->ddc.capabilities.find(listedModes);
            EXPECT_NE(listed, std::string::npos);
            if (listed != std::string::npos) {
                q27q->ddc.capabilities.erase(listed, listedModes.size());
            }
        }
        EXPECT_NE(machine.FindMonitor("external"), nullptr);
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        EXPECT_TRUE(Simulators::SeedMachineRegistry(machine));
        service_ = Platform::ServiceRegistration::Register("NKVLService", {150});
    }
    ~OtherComputerOsdTest() override
    {
        listener_.UnlistenAll();
        if (product_) {
            product_->Shutdown();
        }
        product_.reset();
        service_.reset();
    }

    void Start()
    {
        product_ = std::make_unique<Product>(nullptr);
        ASSERT_TRUE(product_->Initialize());
        listener_.ListenTyped(product_.get(), PluginIds::VistrelService, static_cast<IPluginEvent*>(&watch_));
        IPlugin* server = product_->FindPlugin(PluginIds::VistrelService);
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(watch_.Wait(server));
    }

    static std::string Send(std::uint32_t command, std::vector<std::uint32_t> values)
    {
        return SendCommandServer::Carry(SendRequest{command, std::move(values)});
    }

    // The Q27q's control on the simulated machine.
    static std::int32_t MonitorValue(std::uint8_t code)
    {
        const auto machine = Platform::CurrentMachine();
        for (const auto& adapter : machine->adapters) {
            for (const auto& output : adapter.outputs) {
                for (const auto& monitor : output.monitors) {
                    if (monitor.model == "Norvik Q27q") {
                        const auto* control = monitor.ddc.FindControl(code);
                        return control != nullptr ? static_cast<std::int32_t>(control->current) : -1;
                    }
                }
            }
        }
        return -1;
    }

    std::unique_ptr<Platform::ServiceRegistration> service_;
    std::unique_ptr<Product> product_;
    ReadyWatch watch_;
    EventListener listener_;
};

TEST_F(OtherComputerOsdTest, TheServicesCommandsReachTheMonitorThroughTheOnScreenDisplayPlugIn)
{
    Start();
    auto* osd = PluginAs<IOsd>(product_.get(), PluginIds::Osd);
    auto* displays = PluginAs<IDisplay>(product_.get(), PluginIds::Displays);
    ASSERT_NE(osd, nullptr);
    ASSERT_NE(displays, nullptr);
    // Each write is queued on the plug-in's worker: a job queued behind it has run once it has.
    const auto settle = [osd] {
        std::shared_ptr<IWorkToken> token;
        ASSERT_TRUE(osd->PostJob(std::make_shared<ActionJob>([](ActionJob&, JobResult&, IWorkToken*) {}), &token));
        ASSERT_NE(token, nullptr);
        token->Wait(-1);
    };

    EXPECT_EQ(Send(VistrelPipe::SetCurrentDisplay, {2}), "send 20 2: Vistrel answered with status 1, fields 2 0 0 0");
    DisplayInfo q27q;
    ASSERT_TRUE(displays->GetDisplayInfo(displays->GetCurrentDisplay(), q27q));
    EXPECT_EQ(q27q.monitorName, "Norvik Q27q");

    EXPECT_EQ(Send(VistrelPipe::GetVcp, {2, 16}), "send 2 2 16: Vistrel answered with status 1, fields 2 16 70 0");

    EXPECT_EQ(Send(VistrelPipe::SetVcp, {2, 16, 40}), "send 3 2 16 40: Vistrel answered with status 1, fields 2 16 40 0");
    settle();
    // The read queues behind the write on the DDC plug-in's worker.
    EXPECT_EQ(Send(VistrelPipe::GetVcp, {2, 16}), "send 2 2 16: Vistrel answered with status 1, fields 2 16 40 0");
    EXPECT_EQ(MonitorValue(16), 40);

    // The monitor has no view modes of its own: mode 1 is its contrast and preset, kept per display.
    Send(VistrelPipe::SetVcp, {2, 220, 1});
    settle();
    Send(VistrelPipe::GetVcp, {2, 18});
    EXPECT_EQ(MonitorValue(18), 79);
    EXPECT_EQ(MonitorValue(20), 5);
    std::string uid;
    displays->GetDisplayUid(q27q, uid);
    auto key = Platform::RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel\\" + uid);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetString("ViewMode"), std::optional<std::string>("1"));
}

} // namespace
} // namespace Lumira
