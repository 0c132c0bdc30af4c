// The DDC plug-in's write road on a simulated monitor with the protocol's
// timing, on the real clock: a brightness change from IDdc::SetVCP until the
// monitor holds the value and its write time has passed, beside the bus's own
// write (the monitor-configuration call, which waits the write time out); and a
// slider drag of 50 steps 10 ms apart, counted as the monitor receives it.
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/ddc/DdcChannel.h"
#include "Vistrel/plugins/ddc/DdcPlugin.h"
#include "Vistrel/plugins/testing/DdcMachines.h"
#include "Platform/machine/CurrentMachine.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/Monitors.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/display/MonitorConfiguration.h"
#include "benchmarks/BenchStateRoot.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace Lumira;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t A = 0x10001;

class DisplaysPlugin : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit DisplaysPlugin(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

// When each write left for the monitor, and its value.
struct Writes {
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, std::int32_t>> sent;
};

class TimedChannel : public DdcChannel {
public:
    TimedChannel(IProduct* product, std::uint32_t display, Writes& writes)
        : DdcChannel(product, display), writes_(writes)
    {
    }
    bool SetVCPFeature(std::int32_t code, std::int32_t value) override
    {
        WaitSettle();
        {
            std::lock_guard lock(writes_.mutex);
            writes_.sent.emplace_back(Clock::now(), value);
        }
        return DdcChannel::SetVCPFeature(code, value);
    }

private:
    Writes& writes_;
};

class TimedDdcPlugin : public DdcPlugin {
public:
    TimedDdcPlugin(IProduct* owner, Writes& writes) : DdcPlugin(owner), writes_(writes) {}

protected:
    std::shared_ptr<IDdcChannel> CreateChannel(std::uint32_t display) override
    {
        return std::make_shared<TimedChannel>(GetOwner(), display, writes_);
    }

private:
    Writes& writes_;
};

struct Fixture {
    Norvik::Benchmarks::BenchStateRoot root;
    Writes writes;
    Testing::PluginTestProduct product;
    DdcPlugin* ddc = nullptr;
    Platform::Milliseconds writeTime{0};

    Fixture()
    {
        Platform::SetCurrentMachine(Testing::DdcMachine());
        product.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* { return new DisplaysPlugin(owner); }));
        product.Register(PluginIds::Ddc, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            return new TimedDdcPlugin(owner, writes);
        }));
        ddc = dynamic_cast<DdcPlugin*>(product.GetPlugin(PluginIds::Ddc));
        IDdc::Token token;
        if (ddc == nullptr || !ddc->Enumerate(&token, 0) || !token) {
            throw std::runtime_error("the DDC plug-in did not enumerate");
        }
        token->Wait(-1);
        writeTime = Platform::DdcWriteTime(*Platform::DdcOf(*Platform::FindDdcTarget("\\\\.\\DISPLAY1")));
    }

    static int Brightness() { return Testing::MonitorControl(0, 0x10).current; }

    // Long enough for the driver's pause and the channel's settle time to pass.
    static void LetMonitorIdle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_BrightnessChange(benchmark::State& state)
{
    Fixture& f = TheFixture();
    int value = 20;
    double worst = 0;
    for (auto _ : state) {
        Fixture::LetMonitorIdle();
        value = value == 20 ? 70 : 20;
        const auto start = Clock::now();
        if (!f.ddc->SetVCP(A, 0x10, value)) {
            state.SkipWithError("the DDC plug-in did not take the write");
            break;
        }
        // Looked at gently: the machine's snapshot lock is the worker's too.
        while (Fixture::Brightness() != value) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Held from here: the monitor takes its write time with it.
        std::this_thread::sleep_until(Clock::now() + f.writeTime);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["write_time_ms"] = static_cast<double>(f.writeTime.count());
}
BENCHMARK(BM_BrightnessChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: the same write straight through the monitor-configuration call.
void BM_BusWrite(benchmark::State& state)
{
    TheFixture();
    HMONITOR monitor = Platform::MonitorFromPoint({1, 1}, Platform::MONITOR_DEFAULTTONEAREST);
    Platform::PHYSICAL_MONITOR physical;
    Platform::GetPhysicalMonitorsFromHMONITOR(monitor, 1, &physical);
    int value = 20;
    for (auto _ : state) {
        Fixture::LetMonitorIdle();
        value = value == 20 ? 70 : 20;
        const auto start = Clock::now();
        Platform::SetVCPFeature(physical.hPhysicalMonitor, 0x10, static_cast<DWORD>(value));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_BusWrite)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// 50 steps 10 ms apart: the monitor gets at most one write per 50 ms and ends on the last value.
void BM_SliderDrag(benchmark::State& state)
{
    Fixture& f = TheFixture();
    double writes = 0, fullestWindow = 0, lastValue = 0;
    for (auto _ : state) {
        Fixture::LetMonitorIdle();
        {
            std::lock_guard lock(f.writes.mutex);
            f.writes.sent.clear();
        }
        // Ends where the last drag did not, so the last value is always a change.
        const int base = Fixture::Brightness() > 50 ? 0 : 50;
        auto next = Clock::now();
        for (int step = 1; step <= 50; ++step) {
            if (!f.ddc->SetVCP(A, 0x10, base + step)) {
                state.SkipWithError("the DDC plug-in did not take the write");
                return;
            }
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        while (Fixture::Brightness() != base + 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(f.writes.mutex);
        const auto& sent = f.writes.sent;
        std::size_t fullest = 0;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            std::size_t inWindow = 0;
            for (std::size_t j = i; j < sent.size() && sent[j].first - sent[i].first < std::chrono::milliseconds(50); ++j) {
                ++inWindow;
            }
            fullest = std::max(fullest, inWindow);
        }
        writes = static_cast<double>(sent.size());
        fullestWindow = static_cast<double>(fullest);
        lastValue = sent.empty() ? 0 : sent.back().second - base;
    }
    state.counters["writes"] = writes;
    state.counters["writes_per_50ms_max"] = fullestWindow;
    state.counters["last_step"] = lastValue;
}
BENCHMARK(BM_SliderDrag)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Norvik::Benchmarks::RunAndCompare(argc, argv,
                                             {{"brightness change / bus write", "BM_BrightnessChange", "BM_BusWrite"}});
}
