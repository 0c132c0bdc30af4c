// Splits one fuzzer input into the few values a target needs: leading bytes
// and integers first, the rest as text. Reads past the end give zeros and
// empty texts, so every input is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : text_(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t Byte()
    {
        if (text_.empty())
            return 0;
        auto value = static_cast<std::uint8_t>(text_.front());
        text_.remove_prefix(1);
        return value;
    }

    // Little-endian.
    std::uint32_t UInt32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(Byte()) << (8 * i);
        return value;
    }

    // The text up to the next `separator` (dropped), or all that is left.
    std::string_view TextUntil(char separator)
    {
        const auto end = text_.find(separator);
        std::string_view part = text_.substr(0, end);
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        return part;
    }

    std::string_view Rest()
    {
        std::string_view rest = text_;
        text_ = {};
        return rest;
    }

    bool Empty() const { return text_.empty(); }

private:
    std::string_view text_;
};

} // namespace Fuzz
