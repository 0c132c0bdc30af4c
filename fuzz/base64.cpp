// Base64 texts from service replies: a text that decodes must encode back to
// itself (the decoder is strict, so each text has one meaning), and any bytes
// must survive an encode and decode.
#include "Platform/core/Base64.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto decoded = Platform::Base64Decode(text)) {
        if (Platform::Base64Encode(*decoded) != text)
            std::abort();
    }
    const std::span<const std::uint8_t> bytes(data, size);
    auto back = Platform::Base64Decode(Platform::Base64Encode(bytes));
    if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()))
        std::abort();
    return 0;
}
