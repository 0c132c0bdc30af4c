// Capability-string parsing and the EDID answers of the display cache on the
// default machine's monitors, each beside a plain copy of the same text.
#include "Platform/machine/CurrentMachine.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"
#include "benchmarks/BenchStateRoot.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using namespace DisplayCache;

// Puts one monitor's data into record 0 of the display cache, which all four benchmarks then read.
// The root member comes first, so it is built before the display system and destroyed after it.
struct Fixture {
    Norvik::Benchmarks::BenchStateRoot root;
    CLumiraDisplaySystem* system = CreateDisplaySystem();
    CGdiApiDisplay display;
    std::string capabilities;

    Fixture()
    {
        system->Init("SDK");
        const auto* monitor = Platform::CurrentMachine()->FindMonitor("external");
        capabilities = monitor->ddc.capabilities;
        // The EDID goes straight into the record's bytes, before the cache is marked valid; the
        // monitor must supply at least kEdidSize bytes.
        std::memcpy(GetDisplayCache()->Record(0) + kEdid, monitor->edid.data(), kEdidSize);
        GetDisplayCache()->SetValid(true);
        display.SetDisplayIndex(0);
        // The length counts the terminating NUL, hence the + 1.
        if (!GetCapstring()->setCapsToCache(&display, capabilities.c_str(), static_cast<DWORD>(capabilities.size() + 1))) {
            throw std::runtime_error("the capability string was not cached");
        }
    }
    ~Fixture() { system->Release(); }
};

// Built on the first call, by whichever benchmark runs first. If the constructor throws, the
// static stays unset and the next call tries again.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_ParseCapabilityString(benchmark::State& state)
{
    auto& f = Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetCapstring()->ParseCapString(&f.display));
    }
}
BENCHMARK(BM_ParseCapabilityString);

void BM_CopyCapabilityString(benchmark::State& state)
{
    auto& f = Shared();
    // Must hold the capability string and its NUL; a machine with a longer string needs a larger
    // buffer.
    char buffer[1024];
    for (auto _ : state) {
        std::memcpy(buffer, f.capabilities.c_str(), f.capabilities.size() + 1);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_CopyCapabilityString);

void BM_EdidAnswers(benchmark::State& state)
{
    auto& f = Shared();
    std::uint8_t* record = GetDisplayCache()->Record(0);
    char buffer[128];
    for (auto _ : state) {
        std::memset(record + kVendorName.offset, 0, kVendorName.width); // code 100 decodes anew
        for (int code : {100, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129}) {
            // Set afresh for every code, since the call gets its address and may change it.
            DWORD length = sizeof buffer;
            benchmark::DoNotOptimize(GetDisplayCache()->GetDisplayInfo(&f.display, code, buffer, &length));
        }
    }
}
BENCHMARK(BM_EdidAnswers);

void BM_CopyEdid(benchmark::State& state)
{
    // Called only for its effect: record 0 must be filled even when a filter runs this benchmark
    // alone.
    Shared();
    const std::uint8_t* record = GetDisplayCache()->Record(0);
    std::uint8_t edid[kEdidSize];
    for (auto _ : state) {
        // One copy per code asked in BM_EdidAnswers: code 100 plus the 13 from 117 to 129 makes
        // 14.
        for (int i = 0; i < 14; ++i) {
            std::memcpy(edid, record + kEdid, kEdidSize);
            benchmark::DoNotOptimize(edid);
        }
    }
}
BENCHMARK(BM_CopyEdid);

} // namespace

int main(int argc, char** argv)
{
    return Norvik::Benchmarks::RunAndCompare(
        argc, argv,
        {
            {"capability string parse / copy", "BM_ParseCapabilityString", "BM_CopyCapabilityString"},
            {"EDID answers 100, 117-129 / 14 EDID copies", "BM_EdidAnswers", "BM_CopyEdid"},
        });
}
