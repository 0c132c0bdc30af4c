// Whole numbers in page texts: both readings of any text must agree with each
// other and with the text, and the lenient one never reads past the text.
#include "Platform/core/WholeNumber.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto strict = Platform::ParseWholeNumber(text);
    const auto wide = Platform::ParseWholeNumber<std::int64_t>(text);
    const Platform::LeadingWholeNumber read = Platform::ReadLeadingWholeNumber(text);

    Check(read.length <= text.size());
    Check(read.HasDigits() || (read.value == 0 && !read.outOfRange));
    Check(!read.outOfRange || read.value == INT32_MAX || read.value == INT32_MIN);
    // A whole number is also the leading one, read to the end.
    if (strict) {
        Check(read.Exact() == strict && read.length == text.size());
        Check(wide == std::int64_t{*strict});
    }
    if (wide && *wide >= INT32_MIN && *wide <= INT32_MAX) {
        Check(strict == static_cast<std::int32_t>(*wide));
    }
    // The digits read, without blanks and a plus sign, are that number strictly.
    if (const auto exact = read.Exact()) {
        std::string_view digits = text.substr(0, read.length);
        digits.remove_prefix(digits.find_first_not_of(" \t\n\v\f\r"));
        if (digits.front() == '+') {
            digits.remove_prefix(1);
        }
        Check(Platform::ParseWholeNumber(digits) == exact);
    }
    return 0;
}
