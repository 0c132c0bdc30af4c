// Base64 encoding and decoding, each beside a plain copy of the same bytes, at
// the size of a firmware buffer and at a large size.
#include "Platform/core/Base64.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes repeatable input: byte i is i * 131 + 7 cut to eight bits, so it begins 7, 138, 13 (269 -
// 256). As 131 is odd, every 256 bytes in a row hold each byte value once.
std::vector<std::uint8_t> Bytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

void BM_Base64Encode(benchmark::State& state)
{
    // Built before the loop, so making the input is not timed.
    const auto bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::Base64Encode(bytes));
    // Counts the raw bytes, not the Base64 text, and the decoder and the copy do the same, so the
    // three rates can be compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(128)->Arg(65536);

void BM_Base64Decode(benchmark::State& state)
{
    // The argument is the decoded size: 128 bytes are 172 characters of padded Base64.
    const std::string text = Platform::Base64Encode(Bytes(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::Base64Decode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(128)->Arg(65536);

// The floor: a fresh buffer holding a copy of the same bytes.
void BM_Copy(benchmark::State& state)
{
    const auto bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Allocated inside the loop on purpose, so the floor includes the cost of a new buffer;
        // the vector also zeroes it before the copy.
        std::vector<std::uint8_t> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Copy)->Arg(128)->Arg(65536);

} // namespace

int main(int argc, char** argv)
{
    // Each name is a function and its argument, so changing a size above means changing it here
    // too; a pair without both readings is left out.
    return Norvik::Benchmarks::RunAndCompare(argc, argv,
                                             {
                                                 {"Base64 encode / copy, 128 bytes", "BM_Base64Encode/128", "BM_Copy/128"},
                                                 {"Base64 decode / copy, 128 bytes", "BM_Base64Decode/128", "BM_Copy/128"},
                                                 {"Base64 encode / copy, 64 KiB", "BM_Base64Encode/65536", "BM_Copy/65536"},
                                                 {"Base64 decode / copy, 64 KiB", "BM_Base64Decode/65536", "BM_Copy/65536"},
                                             });
}
