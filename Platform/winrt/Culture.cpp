/*
 * Holds a fixed table of six cultures and an atomic pointer to the one in force. Lookups hand out
 * references or pointers into that table, which does not change once built, so switching the
 * culture only stores another pointer. A process reset points back to en-US.
 */
#include "Platform/winrt/Culture.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <array>
#include <atomic>

namespace Platform {
namespace {

// The order matters: Invariant takes entry 0, and Current starts from entry 1 and resets to it, so
// further cultures belong after these two.
const std::array<CultureInfo, 6>& Cultures()
{
    static const std::array<CultureInfo, 6> cultures{
        CultureInfo("", "iv", {"MM/dd/yyyy", "HH:mm", "HH:mm:ss", "/", ":", "AM", "PM"}, {".", ","}),
        CultureInfo("en-US", "en", {"M/d/yyyy", "h:mm tt", "h:mm:ss tt", "/", ":", "AM", "PM"}, {".", ","}),
        CultureInfo("de-DE", "de", {"dd.MM.yyyy", "HH:mm", "HH:mm:ss", ".", ":", "", ""}, {",", "."}),
        // Finnish writes times with a full stop and groups digits with a no-break space.
        CultureInfo("fi-FI", "fi", {"d.M.yyyy", "H.mm", "H.mm.ss", ".", ".", "ap.", "ip."}, {",", "\u00A0"}),
        // Indonesian, like Finnish, writes times with a full stop.
        CultureInfo("id-ID", "id", {"dd/MM/yyyy", "HH.mm", "HH.mm.ss", "/", ".", "", ""}, {",", "."}),
        // Hebrew, the neutral culture: a right-to-left language.
        CultureInfo("he", "he", {"dd/MM/yyyy", "HH:mm", "HH:mm:ss", "/", ":", "\u05DC\u05E4\u05E0\u05D4\u05F4\u05E6",
                                 "\u05D0\u05D7\u05D4\u05F4\u05E6"},
                    {".", ","}),
    };
    return cultures;
}

std::atomic<const CultureInfo*>& Current()
{
    static std::atomic<const CultureInfo*> current{&Cultures()[1]};
    // The callback goes back through Current(), so it must not run before this initialisation has
    // finished.
    static const bool registered = (RegisterProcessReset([] { Current().store(&Cultures()[1]); }), true);
    (void)registered;
    return current;
}

} // namespace

CultureInfo::CultureInfo(std::string name, std::string language, DateTimeFormatInfo dateTime,
                         NumberFormatInfo number)
    : name_(std::move(name)), language_(std::move(language)), dateTime_(std::move(dateTime)),
      number_(std::move(number))
{
}

bool CultureInfo::EqualsIgnoreCase(std::string_view a, std::string_view b) const
{
    return Platform::EqualsIgnoreCase(a, b);
}

int CultureInfo::CompareIgnoreCase(std::string_view a, std::string_view b) const
{
    return Platform::CompareIgnoreCase(a, b);
}

const CultureInfo& CultureInfo::Invariant()
{
    return Cultures()[0];
}

// Compares full names only: "EN-us" finds en-US, but "en" gives nullptr, since the language name
// is not looked at.
const CultureInfo* CultureInfo::Find(std::string_view name)
{
    for (const auto& culture : Cultures()) {
        if (Platform::EqualsIgnoreCase(culture.Name(), name)) {
            return &culture;
        }
    }
    return nullptr;
}

const CultureInfo& CurrentCulture()
{
    // A caller that keeps this reference keeps the culture it was given; a later SetCurrentCulture
    // does not alter it.
    return *Current().load();
}

bool SetCurrentCulture(std::string_view name)
{
    const CultureInfo* culture = CultureInfo::Find(name);
    if (culture == nullptr) {
        return false;
    }
    Current().store(culture);
    return true;
}

} // namespace Platform
