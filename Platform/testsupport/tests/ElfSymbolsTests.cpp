/*
 * Checks the ELF reader against small images built in memory, in both classes. ElfFixture::Make
 * computes where the parts go, sizes the buffer and fills in the fields. The tests then read the
 * image back and compare it with kSymbols, give the symbol table another section type, or damage
 * one spot and expect a refusal. The fixture works out its offsets without the reader's Layout, so
 * the two have to agree.
 */
#include "Platform/testsupport/ElfSymbols.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform::Testing {
namespace {

struct FixtureSymbol {
    std::string name;
    std::uint8_t binding;
    std::uint8_t type;
    std::uint8_t visibility;
    std::uint16_t section;
};

// A small shared object of either class: header, ".dynstr", ".dynsym" and the
// section table (null, dynsym, dynstr), with the offsets of each part kept so
// a test can damage one.
struct ElfFixture {
    // The size helpers and Word depend on this, so Make sets it before computing any position.
    bool wide = true;
    std::vector<std::uint8_t> bytes;
    std::size_t sectionTable = 0;
    std::size_t symbols = 0;
    std::size_t strings = 0;

    std::size_t HeaderBytes() const { return wide ? 64 : 52; }
    std::size_t SectionBytes() const { return wide ? 64 : 40; }
    std::size_t SymbolBytes() const { return wide ? 24 : 16; }
    std::size_t Word() const { return wide ? 8 : 4; }

    // Writes the low byte first: 0x1234 with width 2 becomes 34 12. Nothing is checked or grown,
    // so the bytes must already reach at + width.
    void Put(std::size_t at, std::uint64_t value, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    // The field of section `index` at `offset` within its header.
    std::size_t SectionField(std::size_t index, std::size_t offset) const
    {
        return sectionTable + index * SectionBytes() + offset;
    }
    // These four give positions in the whole image, ready for Put. In the wide class section 1's
    // offset field is at sectionTable + 64 + 24.
    std::size_t SectionOffsetField(std::size_t index) const { return SectionField(index, 8 + 2 * Word()); }
    std::size_t SectionSizeField(std::size_t index) const { return SectionField(index, 8 + 3 * Word()); }
    std::size_t SectionLinkField(std::size_t index) const { return SectionField(index, 8 + 4 * Word()); }
    std::size_t SectionEntrySizeField(std::size_t index) const { return SectionField(index, 16 + 5 * Word()); }

    static ElfFixture Make(bool wide, const std::vector<FixtureSymbol>& list, bool withSymbolTable = true)
    {
        ElfFixture elf;
        elf.wide = wide;
        // Offset 0 holds an empty name for the null symbol, so the first listed name starts at 1.
        // With names "ab" and "c" the offsets are 1 and 4.
        std::string strings(1, '\0');
        std::vector<std::size_t> nameAt;
        for (const auto& symbol : list) {
            nameAt.push_back(strings.size());
            strings += symbol.name;
            strings.push_back('\0');
        }
        elf.strings = elf.HeaderBytes();
        elf.symbols = elf.strings + strings.size();
        // The extra entry is the null symbol that the reader skips.
        const std::size_t symbolBytes = (list.size() + 1) * elf.SymbolBytes();
        elf.sectionTable = elf.symbols + symbolBytes;
        // Zero filling also supplies the null symbol and the null section header, neither of which
        // is written later. The buffer must have its full size before the first Put.
        elf.bytes.assign(elf.sectionTable + 3 * elf.SectionBytes(), 0);

        const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(wide ? 2 : 1), 1, 1};
        std::copy(std::begin(ident), std::end(ident), elf.bytes.begin());
        elf.Put(16, 3, 2); // ET_DYN
        elf.Put(wide ? 0x28 : 0x20, elf.sectionTable, elf.Word());
        elf.Put(wide ? 0x3A : 0x2E, elf.SectionBytes(), 2);
        elf.Put(wide ? 0x3C : 0x30, 3, 2);
        std::copy(strings.begin(), strings.end(), elf.bytes.begin() + static_cast<std::ptrdiff_t>(elf.strings));

        for (std::size_t i = 0; i < list.size(); ++i) {
            // Entry 0 is the null symbol, so list item i goes into entry i + 1.
            const std::size_t at = elf.symbols + (i + 1) * elf.SymbolBytes();
            const std::size_t info = wide ? at + 4 : at + 12;
            elf.Put(at, nameAt[i], 4);
            // Binding and type share one byte: a global function, 1 and 2, is stored as 0x12.
            elf.Put(info, static_cast<std::uint8_t>(list[i].binding << 4 | list[i].type), 1);
            elf.Put(info + 1, list[i].visibility, 1);
            elf.Put(info + 2, list[i].section, 2);
        }
        // Section 1: the symbols (SHT_DYNSYM, or SHT_PROGBITS when the image has none), linked to 2.
        elf.Put(elf.SectionField(1, 4), withSymbolTable ? 11 : 1, 4);
        // The reader needs all four of these fields: it checks the offset and size against the
        // image, follows the link to the names and compares the entry size with its own.
        elf.Put(elf.SectionOffsetField(1), elf.symbols, elf.Word());
        elf.Put(elf.SectionSizeField(1), symbolBytes, elf.Word());
        elf.Put(elf.SectionLinkField(1), 2, 4);
        elf.Put(elf.SectionEntrySizeField(1), elf.SymbolBytes(), elf.Word());
        // Section 2: the names (SHT_STRTAB).
        elf.Put(elf.SectionField(2, 4), 3, 4);
        elf.Put(elf.SectionOffsetField(2), elf.strings, elf.Word());
        elf.Put(elf.SectionSizeField(2), strings.size(), elf.Word());
        return elf;
    }
};

// Binding 1 global, 2 weak, 0 local; type 2 function, 1 object, 6 thread-local, 0 none;
// visibility 2 hidden, 3 protected; section 0 undefined.
const std::vector<FixtureSymbol> kSymbols = {
    {"DllGetActivationFactory", 1, 2, 0, 12},
    {"weakTable", 2, 1, 0, 20},
    {"malloc", 1, 2, 0, 0},
    {"hiddenHelper", 1, 2, 2, 12},
    {"localHelper", 0, 2, 0, 12},
    {"versionMarker", 1, 0, 0, 0xFFF1},
    {"threadState", 1, 6, 0, 21},
    {"protectedEntry", 1, 2, 3, 12},
};

// Both classes are run because they differ in field order as well as in width: info is at byte 4
// of a wide symbol and at byte 12 of a narrow one.
TEST(ElfSymbols, ReadsEverySymbolAndExportsOnlyDefinedVisibleCodeAndData)
{
    for (const bool wide : {true, false}) {
        const auto elf = ElfFixture::Make(wide, kSymbols);
        const auto symbols = ReadDynamicSymbols(elf.bytes);
        ASSERT_TRUE(symbols) << "wide " << wide;
        ASSERT_EQ(symbols->size(), kSymbols.size());
        // The order is compared too, since the reader keeps the table's order and only the
        // exported names are sorted.
        for (std::size_t i = 0; i < kSymbols.size(); ++i) {
            const auto& read = (*symbols)[i];
            const auto& made = kSymbols[i];
            EXPECT_EQ(read.name, made.name);
            EXPECT_EQ(read.binding, made.binding) << made.name;
            EXPECT_EQ(read.type, made.type) << made.name;
            EXPECT_EQ(read.visibility, made.visibility) << made.name;
            EXPECT_EQ(read.section, made.section) << made.name;
        }
        // Four symbols fall out, each by a different test: malloc has section 0, hiddenHelper is
        // hidden, localHelper is local and versionMarker has type 0. The capital D sorts before
        // the small letters.
        EXPECT_EQ(ExportedSymbolNames(*symbols),
                  (std::vector<std::string>{"DllGetActivationFactory", "protectedEntry", "threadState", "weakTable"}))
            << "wide " << wide;
    }
}

// Section 1 gets type 1 instead of 11, so the reader walks all three headers without a match. That
// gives an empty list, which differs from the empty optional of a refusal.
TEST(ElfSymbols, AnImageWithoutADynamicSymbolTableExportsNothing)
{
    const auto elf = ElfFixture::Make(true, kSymbols, false);
    const auto symbols = ReadDynamicSymbols(elf.bytes);
    ASSERT_TRUE(symbols);
    EXPECT_TRUE(symbols->empty());
}

TEST(ElfSymbols, ADamagedImageIsRefusedWithoutReadingPastIt)
{
    // Each damage function changes one thing in an otherwise good image, so the refusal comes from
    // that change. They use the fixture's position helpers and thus work for both classes.
    struct Case {
        const char* what;
        std::function<void(ElfFixture&)> damage;
    };
    // Several cases rest on the layout. The section table comes last, so losing one byte cuts its
    // final header. Link 3 is the first index past the three sections. The names end right before
    // the symbols, so the byte at symbols - 1 is the last terminator. A size of two symbols plus
    // one byte, 49 in the wide class, is no multiple of 24.
    const Case cases[] = {
        {"cut inside the identification", [](ElfFixture& e) { e.bytes.resize(10); }},
        {"cut inside the section table", [](ElfFixture& e) { e.bytes.resize(e.bytes.size() - 1); }},
        {"not ELF", [](ElfFixture& e) { e.bytes[1] = 'X'; }},
        {"big-endian", [](ElfFixture& e) { e.bytes[5] = 2; }},
        {"unknown class", [](ElfFixture& e) { e.bytes[4] = 3; }},
        {"section table past the end", [](ElfFixture& e) { e.Put(e.wide ? 0x28 : 0x20, e.bytes.size(), e.Word()); }},
        {"section table offset wraps", [](ElfFixture& e) { e.Put(e.wide ? 0x28 : 0x20, ~0ull, e.Word()); }},
        {"section headers too small", [](ElfFixture& e) { e.Put(e.wide ? 0x3A : 0x2E, 8, 2); }},
        {"too many sections", [](ElfFixture& e) { e.Put(e.wide ? 0x3C : 0x30, 0xFFFF, 2); }},
        {"symbols past the end", [](ElfFixture& e) { e.Put(e.SectionSizeField(1), e.bytes.size(), e.Word()); }},
        {"symbol offset wraps", [](ElfFixture& e) { e.Put(e.SectionOffsetField(1), ~0ull, e.Word()); }},
        {"wrong symbol size", [](ElfFixture& e) { e.Put(e.SectionEntrySizeField(1), 7, e.Word()); }},
        {"no symbol size", [](ElfFixture& e) { e.Put(e.SectionEntrySizeField(1), 0, e.Word()); }},
        {"part of a symbol", [](ElfFixture& e) { e.Put(e.SectionSizeField(1), 2 * e.SymbolBytes() + 1, e.Word()); }},
        {"names in no section", [](ElfFixture& e) { e.Put(e.SectionLinkField(1), 3, 4); }},
        {"names in a section of symbols", [](ElfFixture& e) { e.Put(e.SectionLinkField(1), 1, 4); }},
        {"names past the end", [](ElfFixture& e) { e.Put(e.SectionSizeField(2), e.bytes.size(), e.Word()); }},
        {"name past its table", [](ElfFixture& e) { e.Put(e.symbols + e.SymbolBytes(), 100000, 4); }},
        {"last name unterminated", [](ElfFixture& e) { e.bytes[e.symbols - 1] = 'x'; }},
    };
    for (const bool wide : {true, false}) {
        for (const Case& c : cases) {
            // A new fixture for each case keeps one damage from carrying over into the next.
            auto elf = ElfFixture::Make(wide, kSymbols);
            c.damage(elf);
            // Kept exact to its size, so a read past it is one past the allocation.
            const std::vector<std::uint8_t> image(elf.bytes.begin(), elf.bytes.end());
            EXPECT_FALSE(ReadDynamicSymbols(image)) << c.what << ", wide " << wide;
        }
    }
    // The path overload reports a missing file the same way, as an empty optional and not an
    // exception, because file_size is given an error code to fill.
    EXPECT_FALSE(ReadDynamicSymbols(std::filesystem::path("/nonexistent/libnothing.so")));
}

} // namespace
} // namespace Platform::Testing
