// Numbers of page arguments read by a scan format: for any text the reader
// stores exactly what the C library's own scan stores with the same format,
// and never more conversions than the format has. The first byte picks the
// format, the rest is the text.
#include "Platform/core/ScanNumbers.h"

#include "fuzz/support/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// The formats the pages' commands are read with, and one with a blank.
constexpr struct {
    const char* text;
    std::size_t conversions;
} Formats[] = {{"%d,%d,%u,%u", 4}, {"%u,%u", 2}, {"%d,%d,%d,%d", 4}, {"%u %d;%u", 3}};

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    const auto& format = Formats[input.Byte() % std::size(Formats)];
    const std::string text(input.Rest());

    const Platform::ScannedNumbers scanned = Platform::ScanNumbers(text, format.text);
    Check(scanned.stored.size() <= format.conversions);

    // The library reads the text up to its first zero byte; so does the reader.
    std::uint32_t fields[4] = {};
    const int count = std::sscanf(text.c_str(), format.text, &fields[0], &fields[1], &fields[2], &fields[3]);
    Check(scanned.stored.size() == static_cast<std::size_t>(count < 0 ? 0 : count));
    for (std::size_t i = 0; i < scanned.stored.size(); ++i) {
        Check(scanned.stored[i] == fields[i]);
    }
    Check(Platform::ScanNumbers(text.c_str(), format.text).stored == scanned.stored);
    return 0;
}
