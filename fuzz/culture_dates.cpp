// Dates and times in a culture's form, as users and the firmware's warranty
// texts give them: lenient and exact parsing in every known culture, and
// formatting of what was read with the same pattern.
#include "Platform/winrt/DateTimeFormat.h"
#include "fuzz/support/FuzzInput.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kCultures[] = {"", "en-US", "de-DE", "fi-FI"};
    Fuzz::FuzzInput input(data, size);
    const Platform::CultureInfo& culture = *Platform::CultureInfo::Find(kCultures[input.Byte() % 4]);
    const std::string_view pattern = input.TextUntil('\n');
    const std::string_view text = input.Rest();

    (void)Platform::ParseDateTime(text, culture);
    try {
        if (auto value = Platform::ParseDateTimeExact(text, pattern, culture))
            (void)Platform::FormatDateTime(*value, pattern, culture);
    } catch (const std::invalid_argument&) {
        // a pattern this culture stand-in does not support
    }
    return 0;
}
