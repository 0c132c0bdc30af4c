/*
 * Builds, stores and serialises SMBIOS structures. Add puts the four-byte header before a body and
 * gives the structure the next handle; Bytes lays out one structure with its strings, and RawData
 * joins them all and appends an end marker. StringAt and FieldAt read fields by their offset in
 * the formatted area. Reads of the table lock its mutex and hand out copies. Default fills a table
 * through Add, in an order its fixed handle references rely on.
 */
#include "Simulators/service/SmbiosTable.h"

#include <algorithm>

namespace Simulators::Service {

namespace {

// Low byte first, as SMBIOS stores its numbers: 0xE800 becomes 00 E8.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutDword(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::vector<std::uint8_t> SmbiosStructure::Bytes() const
{
    std::vector<std::uint8_t> out = formatted;
    for (const auto& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    // Each string already has its own NUL, so one more closes the set. The strings "AB" and "C"
    // give 41 42 00 43 00 00; no strings give 00 00.
    if (strings.empty())
        out.push_back(0);
    out.push_back(0);
    return out;
}

std::optional<std::string> SmbiosStructure::StringAt(std::size_t offset) const
{
    if (offset >= formatted.size())
        return std::nullopt;
    std::size_t number = formatted[offset];
    if (number == 0 || number > strings.size())
        return std::nullopt;
    return strings[number - 1];
}

std::optional<std::uint64_t> SmbiosStructure::FieldAt(std::size_t offset, std::size_t width) const
{
    // The offset is tested before the subtraction, which would wrap around for an offset past the
    // end. A width over 8 would not fit the 64-bit value.
    if (width == 0 || width > 8 || offset >= formatted.size() || width > formatted.size() - offset)
        return std::nullopt;
    std::uint64_t value = 0;
    // The byte at position i moves up by 8 * i bits: 80 0C read as a word is 0x80 | 0x0C << 8 =
    // 0x0C80, or 3200.
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint64_t(formatted[offset + i]) << (8 * i);
    return value;
}

SmbiosTable::SmbiosTable(const SmbiosTable& other)
{
    *this = other;
}

SmbiosTable& SmbiosTable::operator=(const SmbiosTable& other)
{
    // Without this test a self-assignment would lock the same mutex twice.
    if (this == &other)
        return *this;
    // Takes both locks without a deadlock, even when two threads assign two tables to each other.
    std::scoped_lock lock(mutex_, other.mutex_);
    structures_ = other.structures_;
    nextHandle_ = other.nextHandle_;
    return *this;
}

bool SmbiosTable::Add(std::uint8_t type, std::vector<std::uint8_t> body, std::vector<std::string> strings)
{
    // The length is a single byte that also counts the 4 header bytes, which leaves 251 for the
    // body.
    if (body.size() > 255 - 4)
        return false;
    // An empty string would read as the end of the string set, and a NUL inside one would split it
    // and shift the numbers of those after it.
    for (const auto& s : strings) {
        if (s.empty() || s.find('\0') != std::string::npos)
            return false;
    }
    std::lock_guard lock(mutex_);
    SmbiosStructure structure;
    structure.type = type;
    // The checks above come first, so a rejected structure uses up no handle.
    structure.handle = nextHandle_++;
    // The length covers header and body but not the strings: the default BIOS body of 20 bytes
    // gives 24.
    structure.formatted = {type, static_cast<std::uint8_t>(4 + body.size())};
    PutWord(structure.formatted, structure.handle);
    structure.formatted.insert(structure.formatted.end(), body.begin(), body.end());
    structure.strings = std::move(strings);
    structures_.push_back(std::move(structure));
    return true;
}

void SmbiosTable::Clear()
{
    std::lock_guard lock(mutex_);
    structures_.clear();
    nextHandle_ = 0;
}

std::vector<SmbiosStructure> SmbiosTable::OfType(int type) const
{
    std::lock_guard lock(mutex_);
    std::vector<SmbiosStructure> out;
    for (const auto& s : structures_) {
        if (s.type == type)
            out.push_back(s);
    }
    return out;
}

std::vector<std::uint8_t> SmbiosTable::RawData() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> out;
    for (const auto& s : structures_) {
        auto bytes = s.Bytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The end marker is made anew for each call, with the handle the next structure would get. It
    // is not stored, so adding a structure later still puts it before the marker.
    SmbiosStructure end;
    end.type = 127;
    end.handle = nextHandle_;
    end.formatted = {127, 4};
    PutWord(end.formatted, end.handle);
    auto bytes = end.Bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

SmbiosTable SmbiosTable::Default()
{
    // The order of the Add calls fixes the handles: BIOS 0, system 1, boards 2 and 3, chassis 4,
    // memory devices 5 and 6. A structure added before the chassis would break the boards'
    // references to handle 4.
    SmbiosTable table;

    // Type 0, BIOS information: vendor, version, segment, release date, ROM size,
    // characteristics, extension bytes, BIOS and embedded-controller releases.
    std::vector<std::uint8_t> bios = {1, 2};
    PutWord(bios, 0xE800);
    bios.push_back(3);
    bios.push_back(0xFF);
    PutDword(bios, 0x0B7E9890);
    PutDword(bios, 0x00000000);
    bios.insert(bios.end(), {0x03, 0x0D, 1, 64, 1, 22});
    table.Add(0, bios, {"Norvik", "NV1.64.0", "03/14/2024"});

    // Type 1, system information: manufacturer, product name, version, serial,
    // UUID, wake-up type, SKU, family.
    std::vector<std::uint8_t> system = {1, 2, 3, 4};
    const std::uint8_t uuid[16] = {0x6E, 0x76, 0x2D, 0x11, 0x9C, 0x02, 0x4B, 0x7A,
                                   0x8E, 0x51, 0x03, 0x24, 0x60, 0x1A, 0xC3, 0x5D};
    system.insert(system.end(), std::begin(uuid), std::end(uuid));
    system.insert(system.end(), {0x06, 5, 6});
    table.Add(1, system, {"Norvik", "Norvik Kelmivo 14", "Gen 4", "NV0000123", "NORVIK_MT_K14", "Kelmivo"});

    // Type 2, baseboard: manufacturer, product, version, serial, asset tag, flags,
    // location, chassis handle, board type, no contained handles.
    std::vector<std::uint8_t> board = {1, 2, 3, 4, 5, 0x09, 6};
    PutWord(board, 0x0004); // the chassis below
    board.insert(board.end(), {0x0A, 0});
    table.Add(2, board, {"Norvik", "K14 Main Board", "Rev 1.0", "MB0000456", "Not Available", "Not Available"});
    // A second board whose manufacturer string is absent.
    std::vector<std::uint8_t> daughter = {0, 1, 0, 2, 0, 0x00, 0};
    PutWord(daughter, 0x0004);
    daughter.insert(daughter.end(), {0x02, 0});
    // String numbers are positions in this list, so without a manufacturer the product is string 1
    // and the serial string 2.
    table.Add(2, daughter, {"K14 IO Board", "IO0000789"});

    // Type 3, chassis: manufacturer, type (notebook), version, serial, asset tag,
    // states, security, OEM, height, cords, no contained elements, SKU.
    std::vector<std::uint8_t> chassis = {1, 0x0A, 2, 3, 4, 0x03, 0x03, 0x03, 0x03};
    PutDword(chassis, 0);
    // The SKU number is the last byte, right after the element count and element length, because
    // no element stands between them.
    chassis.insert(chassis.end(), {0, 1, 0, 0, 5});
    table.Add(3, chassis, {"Norvik", "None", "NV0000123", "No Asset Information", "Notebook"});

    // Type 17, memory devices: one fitted module and one empty slot.
    auto memory = [](std::uint16_t sizeMb, bool fitted) {
        std::vector<std::uint8_t> m;
        PutWord(m, 0x0010); // physical memory array
        PutWord(m, 0xFFFE); // no error information
        PutWord(m, 64);
        PutWord(m, 64);
        PutWord(m, sizeMb);
        m.insert(m.end(), {0x0D, 0, 1, 2, 0x1A});
        PutWord(m, 0x0080);
        PutWord(m, fitted ? 3200 : 0);
        // The empty slot has only its two locator strings, so its manufacturer, serial and part
        // numbers are 0 and read as absent.
        m.insert(m.end(), {std::uint8_t(fitted ? 3 : 0), std::uint8_t(fitted ? 4 : 0), 0,
                           std::uint8_t(fitted ? 5 : 0), std::uint8_t(fitted ? 1 : 0)});
        PutDword(m, 0);
        PutWord(m, fitted ? 3200 : 0);
        PutWord(m, 1200);
        PutWord(m, 1200);
        PutWord(m, 1200);
        return m;
    };
    table.Add(17, memory(16384, true), {"DIMM 0", "BANK 0", "Norvik", "0000A1B2", "NV16G32S"});
    table.Add(17, memory(0, false), {"DIMM 1", "BANK 1"});
    return table;
}

} // namespace Simulators::Service
