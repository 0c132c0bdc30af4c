// Wipes buffers that held secrets (a BIOS setup password in a request) before
// their memory is given back, so no copy is left in freed memory.
//
// Each wipe zeroes the whole allocation (capacity, not just the size) and
// empties the buffer; the capacity stays. A buffer that must not leave a
// grown-out copy behind should be reserved to its final size before it is filled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

void SecureWipe(std::string& text) noexcept;
void SecureWipe(std::u16string& text) noexcept;
void SecureWipe(std::vector<std::uint8_t>& bytes) noexcept;

// An absent buffer has nothing to wipe; a present one stays present, emptied.
template <class Buffer>
void SecureWipe(std::optional<Buffer>& buffer) noexcept
{
    if (buffer) {
        SecureWipe(*buffer);
    }
}

// Wipes one buffer when the scope ends, on every path.
template <class Buffer>
class ScopedSecureWipe {
public:
    explicit ScopedSecureWipe(Buffer& buffer) noexcept : buffer_(buffer) {}
    ~ScopedSecureWipe() { SecureWipe(buffer_); }
    ScopedSecureWipe(const ScopedSecureWipe&) = delete;
    ScopedSecureWipe& operator=(const ScopedSecureWipe&) = delete;

private:
    Buffer& buffer_;
};

} // namespace Platform
