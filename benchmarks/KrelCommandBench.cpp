// One KREL command against the simulated service, its daemon in a process of its
// own as in the system, beside a raw frame round trip with the same request on
// the same socket: what the client's layers (worker, command runner, RPC
// client, library) add to the wire.
#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Norvik.Zodado.Client/wmi/ExecuteBiosWmiCommandRequest.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceCommands.h"
#include "Platform/rpc/SocketRpcChannel.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/testsupport/SpawnedProgram.h"
#include "benchmarks/BenchStateRoot.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

using Norvik::Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;
namespace Krel = Norvik::Zodado::Client::SDKs::KrelSDK::Helper;

constexpr const char* kEndpoint = "NorvikSysInfoRpcEndpoint";

// The request GetBatterySwitchThreshold sends.
std::string SwitchThresholdRequest()
{
    return Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::ExecuteBiosWmiCommandRequest(
               static_cast<std::int32_t>(Krel::Command::Read),
               static_cast<std::int32_t>(Krel::CommandTypes::PowerControlBatterySwitchThreshold), 0, std::nullopt,
               static_cast<std::int32_t>(Krel::InputOutputDataBytes::Bytes4))
        .ToJson();
}

// What every thread of this process used so far: the times one gave up the
// processor to wait (each wait ends in a wake-up), and processor time in seconds.
struct ProcessUse {
    long waits = 0;
    double seconds = 0;

    static ProcessUse Now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return {usage.ru_nvcsw, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
    }
};

// Adds per iteration: "wakeups", and "cpu", the processor time of all the process's threads.
class ProcessUseCounters {
public:
    explicit ProcessUseCounters(benchmark::State& state) : state_(state), start_(ProcessUse::Now()) {}
    ~ProcessUseCounters()
    {
        const ProcessUse end = ProcessUse::Now();
        state_.counters["wakeups"] =
            benchmark::Counter(static_cast<double>(end.waits - start_.waits), benchmark::Counter::kAvgIterations);
        state_.counters["cpu"] = benchmark::Counter(end.seconds - start_.seconds, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    ProcessUse start_;
};

void BM_KrelCommand(benchmark::State& state)
{
    PowerControl power;
    std::int32_t threshold = 0;
    // The first command opens the shared connection; keep that out of the figure.
    if (!power.GetBatterySwitchThreshold(threshold)) {
        state.SkipWithError("the firmware refused the command");
        return;
    }
    ProcessUseCounters use(state);
    for (auto _ : state) {
        power.GetBatterySwitchThreshold(threshold);
        benchmark::DoNotOptimize(threshold);
    }
}
BENCHMARK(BM_KrelCommand)->UseRealTime();

void BM_RawRoundTrip(benchmark::State& state)
{
    auto opened = Platform::Rpc::SocketRpcChannel::Open(kEndpoint, Platform::PackageIdentity::FamilyName());
    if (opened.status != 0) {
        state.SkipWithError("the service did not open a connection");
        return;
    }
    const std::string request = SwitchThresholdRequest();
    const auto command =
        static_cast<std::uint32_t>(Norvik::Zodado::Client::SDKs::WMISDK::Enums::WMIServiceCommands::ExecuteBiosWmiCommand);
    ProcessUseCounters use(state);
    for (auto _ : state) {
        auto reply = opened.channel->Execute("WMIService", command, request, {});
        benchmark::DoNotOptimize(reply);
    }
    opened.channel->Close();
}
BENCHMARK(BM_RawRoundTrip)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Norvik::Benchmarks::BenchStateRoot root;
    Platform::Testing::SpawnedProgram service(NORVIK_SERVICE_SIM_PATH, {},
                                              {{"NORVIK_PLATFORM_ROOT", root.Path().string()}});
    if (service.ReadOutput(6) != "ready\n") {
        std::fprintf(stderr, "krel_command_bench: the simulated service did not start\n");
        return 1;
    }
    return Norvik::Benchmarks::RunAndCompare(
        argc, argv, {{"KREL command / raw round trip", "BM_KrelCommand", "BM_RawRoundTrip"}},
        Norvik::Benchmarks::InterleavedRepetitions());
}
