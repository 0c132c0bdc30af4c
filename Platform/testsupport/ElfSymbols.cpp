/*
 * Decodes the dynamic symbols of an ELF image held in memory and picks the exported names out of
 * them. The path overload loads the whole file and hands it to the span overload, which checks the
 * identification bytes, chooses the Layout for the class and runs a Reader. The Reader goes
 * through Image, whose bounds checks turn a position outside the bytes into a refusal passed up to
 * the caller. ExportedSymbolNames needs only the decoded list, not the image.
 */
#include "Platform/testsupport/ElfSymbols.h"

#include <algorithm>
#include <fstream>

namespace Platform::Testing {

namespace {

constexpr std::uint32_t SectionDynamicSymbols = 11; // SHT_DYNSYM
constexpr std::uint32_t SectionStrings = 3;         // SHT_STRTAB

// Field offsets and sizes of the two classes.
struct Layout {
    bool wide;                    // ELFCLASS64
    std::size_t sectionTableAt;   // e_shoff
    std::size_t sectionEntrySize; // e_shentsize
    std::size_t sectionCount;     // e_shnum
    // The least e_shentsize accepted; a larger one is allowed and serves as the stride between
    // headers.
    std::size_t sectionHeaderBytes;
    std::size_t symbolBytes;
};

constexpr Layout Elf32{false, 0x20, 0x2E, 0x30, 40, 16};
constexpr Layout Elf64{true, 0x28, 0x3A, 0x3C, 64, 24};

// Borrows the bytes, so their storage must outlive the image and the Reader that refers to it.
class Image {
public:
    explicit Image(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }

    // Little-endian unsigned field of `width` bytes at `at`; none past the end.
    std::optional<std::uint64_t> Field(std::uint64_t at, std::size_t width) const
    {
        if (!Holds(at, width)) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        // The highest byte goes in first: the bytes 34 12 give 0x12, then 0x1234.
        for (std::size_t i = width; i-- > 0;) {
            value = (value << 8) | bytes_[static_cast<std::size_t>(at) + i];
        }
        return value;
    }

    bool Holds(std::uint64_t at, std::uint64_t length) const
    {
        // The sum at + length is never formed, as it could wrap. With 100 bytes, at 90 and length
        // 20 compare 20 with the 10 left and fail.
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }

    // The NUL-terminated text at `at` within [begin, begin + length).
    std::optional<std::string> Text(std::uint64_t begin, std::uint64_t length, std::uint64_t at) const
    {
        // Only `at` is checked here. The caller must already have found begin and length to lie
        // within the image, as SymbolsOf does with Holds.
        if (at >= length) {
            return std::nullopt;
        }
        const auto* first = bytes_.data() + begin + at;
        const auto* last = bytes_.data() + begin + length;
        const auto* end = std::find(first, last, std::uint8_t{0});
        if (end == last) {
            return std::nullopt;
        }
        return std::string(first, end);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

struct Section {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint64_t entrySize = 0;
};

// Keeps references to the image and layout, so both must outlive it. SectionAt needs tableAt_ and
// entrySize_, and SymbolsOf needs count_ as well, so Symbols sets them in that order.
class Reader {
public:
    Reader(const Image& image, const Layout& layout) : image_(image), layout_(layout) {}

    std::optional<std::vector<ElfSymbol>> Symbols()
    {
        const auto tableAt = Word(layout_.sectionTableAt);
        const auto entrySize = image_.Field(layout_.sectionEntrySize, 2);
        auto count = image_.Field(layout_.sectionCount, 2);
        // Refusing short entries also keeps entrySize_ above zero for the division further down.
        if (!tableAt || !entrySize || !count || *entrySize < layout_.sectionHeaderBytes) {
            return std::nullopt;
        }
        tableAt_ = *tableAt;
        entrySize_ = *entrySize;
        if (tableAt_ == 0) {
            return std::vector<ElfSymbol>{}; // no section table: nothing to find
        }
        if (*count == 0) {
            // More sections than the header's field holds: the count is the first header's size.
            const auto first = SectionAt(0);
            if (!first) {
                return std::nullopt;
            }
            count = first->size;
        }
        // The division bounds the count before the multiplication, so the product cannot wrap:
        // 1000 bytes with 64-byte entries hold at most 15 headers.
        if (*count > image_.Size() / entrySize_ || !image_.Holds(tableAt_, *count * entrySize_)) {
            return std::nullopt;
        }
        count_ = *count;
        for (std::uint64_t index = 0; index < count_; ++index) {
            const auto section = SectionAt(index);
            if (!section) {
                return std::nullopt;
            }
            if (section->type == SectionDynamicSymbols) {
                return SymbolsOf(*section);
            }
        }
        return std::vector<ElfSymbol>{};
    }

private:
    // An address-sized field: 4 bytes in the narrow class, 8 in the wide one.
    std::optional<std::uint64_t> Word(std::uint64_t at) const { return image_.Field(at, layout_.wide ? 8 : 4); }

    std::optional<Section> SectionAt(std::uint64_t index) const
    {
        // Before the count is checked, the index is 0 and this is just tableAt_. Later indexes are
        // below count_, inside a table already found to fit, so the sum does not wrap.
        const std::uint64_t at = tableAt_ + index * entrySize_;
        if (!image_.Holds(at, layout_.sectionHeaderBytes)) {
            return std::nullopt;
        }
        const std::size_t word = layout_.wide ? 8 : 4;
        // sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign, sh_entsize
        Section section;
        // The fields can be dereferenced untested because they all end within sectionHeaderBytes,
        // which was just checked. The last one, sh_entsize, ends at byte 40 or 64.
        section.type = static_cast<std::uint32_t>(*image_.Field(at + 4, 4));
        // Two 4-byte fields come first, then two words, so sh_offset is at 8 + 2 * 4 = 16 in the
        // narrow class and 24 in the wide one.
        section.offset = *Word(at + 8 + 2 * word);
        section.size = *Word(at + 8 + 3 * word);
        section.link = static_cast<std::uint32_t>(*image_.Field(at + 8 + 4 * word, 4));
        section.entrySize = *Word(at + 16 + 5 * word);
        return section;
    }

    std::optional<std::vector<ElfSymbol>> SymbolsOf(const Section& table) const
    {
        // The entry size is compared first, which leaves 16 or 24 as the divisor and never zero.
        // The link must be below count_ for SectionAt to be given a real index.
        if (table.entrySize != layout_.symbolBytes || table.size % table.entrySize != 0 ||
            !image_.Holds(table.offset, table.size) || table.link >= count_) {
            return std::nullopt;
        }
        const auto strings = SectionAt(table.link);
        if (!strings || strings->type != SectionStrings || !image_.Holds(strings->offset, strings->size)) {
            return std::nullopt;
        }
        std::vector<ElfSymbol> symbols;
        // Starting one entry in skips the null symbol. A 72-byte table of 24-byte entries gives
        // two symbols, and an empty table gives none.
        for (std::uint64_t at = table.offset + table.entrySize; at < table.offset + table.size; at += table.entrySize) {
            // Elf32_Sym: name, value, size, info, other, shndx; Elf64_Sym: name, info, other, shndx, value, size.
            const std::uint64_t infoAt = layout_.wide ? at + 4 : at + 12;
            const auto nameAt = *image_.Field(at, 4);
            const auto info = static_cast<std::uint8_t>(*image_.Field(infoAt, 1));
            const auto other = static_cast<std::uint8_t>(*image_.Field(infoAt + 1, 1));
            const auto section = static_cast<std::uint16_t>(*image_.Field(infoAt + 2, 2));
            auto name = image_.Text(strings->offset, strings->size, nameAt);
            if (!name) {
                return std::nullopt;
            }
            // The upper half of info is the binding and the lower half the type: 0x12 gives
            // binding 1 and type 2. Visibility is the low two bits of other.
            symbols.push_back({std::move(*name), static_cast<std::uint8_t>(info >> 4),
                               static_cast<std::uint8_t>(info & 0x0F), static_cast<std::uint8_t>(other & 0x03),
                               section});
        }
        return symbols;
    }

    const Image& image_;
    const Layout& layout_;
    std::uint64_t tableAt_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
};

} // namespace

std::optional<std::vector<ElfSymbol>> ReadDynamicSymbols(std::span<const std::uint8_t> bytes)
{
    const Image image(bytes);
    // e_ident: magic, class (1 narrow, 2 wide), data (1 little-endian), version 1.
    if (bytes.size() < 16 || bytes[0] != 0x7F || bytes[1] != 'E' || bytes[2] != 'L' || bytes[3] != 'F' ||
        bytes[5] != 1 || bytes[6] != 1 || (bytes[4] != 1 && bytes[4] != 2)) {
        return std::nullopt;
    }
    // Both layouts have static storage, so the reference the Reader keeps stays valid.
    Reader reader(image, bytes[4] == 2 ? Elf64 : Elf32);
    return reader.Symbols();
}

std::optional<std::vector<ElfSymbol>> ReadDynamicSymbols(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken gives a short read, which fails the stream and
    // is refused.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return ReadDynamicSymbols(std::span<const std::uint8_t>(bytes));
}

std::vector<std::string> ExportedSymbolNames(const std::vector<ElfSymbol>& symbols)
{
    constexpr std::uint8_t Global = 1, Weak = 2, Unique = 10;
    constexpr std::uint8_t Object = 1, Function = 2, Common = 5, ThreadLocal = 6, IndirectFunction = 10;
    constexpr std::uint8_t Default = 0, Protected = 3;
    std::vector<std::string> names;
    for (const auto& symbol : symbols) {
        const bool shared = symbol.binding == Global || symbol.binding == Weak || symbol.binding == Unique;
        const bool entity = symbol.type == Object || symbol.type == Function || symbol.type == Common ||
                            symbol.type == ThreadLocal || symbol.type == IndirectFunction;
        const bool visible = symbol.visibility == Default || symbol.visibility == Protected;
        // A non-zero section counts as defined, reserved indexes included, so an absolute symbol
        // (0xFFF1) can still be dropped by its type. Names that occur twice are kept twice.
        if (symbol.section != 0 && shared && entity && visible) {
            names.push_back(symbol.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Platform::Testing
