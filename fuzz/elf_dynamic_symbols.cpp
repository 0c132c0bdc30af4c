// A shared object's dynamic symbol table, read by the exports tests from the
// file: refused or read whole, never past the image.
#include "Platform/testsupport/ElfSymbols.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto symbols = Platform::Testing::ReadDynamicSymbols(std::span<const std::uint8_t>(data, size));
    if (symbols) {
        (void)Platform::Testing::ExportedSymbolNames(*symbols);
    }
    return 0;
}
