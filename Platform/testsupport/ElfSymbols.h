// The dynamic symbol table of an ELF shared object, read from the file itself,
// for tests that check what a library gives other modules. Little-endian
// images of either class; every offset, size and name is checked against the
// image, so a damaged file is refused, never read past.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform::Testing {

struct ElfSymbol {
    std::string name;
    std::uint8_t binding = 0;    // STB_LOCAL 0, STB_GLOBAL 1, STB_WEAK 2, STB_GNU_UNIQUE 10
    std::uint8_t type = 0;       // STT_NOTYPE 0, STT_OBJECT 1, STT_FUNC 2, ...
    std::uint8_t visibility = 0; // STV_DEFAULT 0, STV_INTERNAL 1, STV_HIDDEN 2, STV_PROTECTED 3
    std::uint16_t section = 0;   // SHN_UNDEF 0: needed from another module, not defined here
};

// The entries of ".dynsym" (the first section of type SHT_DYNSYM) with names
// from the string table it links to, the null entry left out; empty for an
// image without one. None when the image is not a little-endian ELF file or a
// header, table or name does not lie wholly inside it.
std::optional<std::vector<ElfSymbol>> ReadDynamicSymbols(std::span<const std::uint8_t> image);
// The same for a file; none when it cannot be read.
std::optional<std::vector<ElfSymbol>> ReadDynamicSymbols(const std::filesystem::path& file);

// What the image exports, sorted: defined, global, weak or unique, code or
// data (functions, objects, thread-local and common data, indirect functions),
// visible by default or protected.
std::vector<std::string> ExportedSymbolNames(const std::vector<ElfSymbol>& symbols);

} // namespace Platform::Testing
