#include "Platform/core/SecureWipe.h"

#include <string.h>

namespace Platform {

namespace {

// Growing to the capacity never reallocates, and makes the whole allocation
// addressable as elements; explicit_bzero is not optimised away.
template <class Buffer>
void WipeToCapacity(Buffer& buffer) noexcept
{
    buffer.resize(buffer.capacity());
    if (buffer.empty()) {
        return; // nothing was ever allocated (an empty vector has no storage)
    }
    explicit_bzero(buffer.data(), buffer.size() * sizeof(typename Buffer::value_type));
    buffer.clear();
}

} // namespace

void SecureWipe(std::string& text) noexcept
{
    WipeToCapacity(text);
}

void SecureWipe(std::u16string& text) noexcept
{
    WipeToCapacity(text);
}

void SecureWipe(std::vector<std::uint8_t>& bytes) noexcept
{
    WipeToCapacity(bytes);
}

} // namespace Platform
