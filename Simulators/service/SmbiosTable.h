// The simulated machine's SMBIOS structure table. Thread-safe.
//
// A structure is its formatted area (header included: type at offset 0, length
// at 1, handle at 2-3) and its string set; a string field holds a string number,
// 1 for the first string, 0 for none.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Simulators::Service {

struct SmbiosStructure {
    std::uint8_t type = 0;
    std::uint16_t handle = 0;
    std::vector<std::uint8_t> formatted; // whole formatted area, header included
    std::vector<std::string> strings;

    // The formatted area, then each string NUL-terminated, then the closing NUL
    // (two NULs when there are no strings).
    std::vector<std::uint8_t> Bytes() const;
    // The string that the byte at `offset` numbers; nullopt for 0, a number past
    // the set, or an offset outside the formatted area.
    std::optional<std::string> StringAt(std::size_t offset) const;
    // Little-endian field of `width` bytes at `offset`; nullopt when it does not fit.
    std::optional<std::uint64_t> FieldAt(std::size_t offset, std::size_t width) const;
};

class SmbiosTable {
public:
    // BIOS (0), system (1, manufacturer "Norvik"), two baseboards (2; the second
    // names no manufacturer), chassis (3), two memory devices (17).
    static SmbiosTable Default();

    SmbiosTable() = default;
    SmbiosTable(const SmbiosTable& other);
    SmbiosTable& operator=(const SmbiosTable& other);

    // Appends a structure; `body` is the formatted area after the 4-byte header.
    // Returns false (nothing added) when the formatted area would exceed 255 bytes
    // or a string is empty or holds a NUL.
    bool Add(std::uint8_t type, std::vector<std::uint8_t> body, std::vector<std::string> strings);
    void Clear();

    std::vector<SmbiosStructure> OfType(int type) const;
    // Every structure in order, then the end-of-table structure (type 127).
    std::vector<std::uint8_t> RawData() const;

private:
    mutable std::mutex mutex_;
    std::vector<SmbiosStructure> structures_;
    std::uint16_t nextHandle_ = 0;
};

} // namespace Simulators::Service
